#pragma once
// The 24-bar chart of today's echo counts.

#include "control/station_state.h"

namespace quarne {

// All 24 bars from the day file; EchoCount becomes the count of CurrentHour.
void DrawHourChart(StationState& state);
void UpdateHourBar(StationState& state);  // the bar of CurrentHour for EchoCount
void DrawTicks();      // the six tick marks, black
void ClearBarArea();   // light grey

}  // namespace quarne
