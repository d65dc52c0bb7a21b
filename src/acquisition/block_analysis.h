#pragma once
// The analysis of each block of 255 samples and the echo test.

#include "control/station_state.h"

namespace quarne {

void AnalyseBlock(StationState& state);
void SignalLostWarning(const StationState& state);

}  // namespace quarne
