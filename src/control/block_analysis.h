#pragma once
// The analysis of each block of 255 samples: its statistics shown, the echo test,
// the saturation test.

#include "station/station_state.h"

namespace quarne {

void AnalyseBlock(StationState& state);

}  // namespace quarne
