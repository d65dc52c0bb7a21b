#pragma once
// The date above the chart, in the display language.

#include "control/station_state.h"

namespace quarne {

struct DosDate;  // platform/clock.h
void BuildDateBanner(StationState& state, const DosDate& date);
void DrawDateBanner(const StationState& state);

}  // namespace quarne
