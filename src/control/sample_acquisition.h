#pragma once
// One sample of acquisition as the loop takes it: taken, drawn, stored, recorded.

#include "control/station_state.h"

namespace quarne {

// Take, draw, store, record and advance; true when the block is complete.
bool AcquireSample(StationState& state);
// The trace starts again at the left of an empty panel.
void ResetTrace(StationState& state);
// Ten samples drawn in light green over an empty panel, then the panel emptied again.
void ReferenceBurst(StationState& state);

}  // namespace quarne
