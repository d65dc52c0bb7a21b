#pragma once
// The 24-bar chart of today's echo counts.

#include <cstdint>

#include "station/day_counts.h"
#include "station/chart_state.h"
#include "station/hour_state.h"

namespace quarne {

// All 24 bars of `counts`, scaled so that the highest is at most 50 pixels (never
// less than ChartScaleMax once a scale was needed).
void DrawHourChart(ChartState& chart, const DayCounts& counts);
// The bar of CurrentHour for EchoCount, at the scale of the last full drawing.
void UpdateHourBar(const ChartState& chart, const HourState& hour);
void DrawTicks();      // the six tick marks, black
void ClearBarArea();   // light grey

// The top row of a bar of `count` echoes at `scale` echoes per pixel.
int BarTop(int count, double scale);

}  // namespace quarne
