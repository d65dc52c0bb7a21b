#pragma once
// The 24-bar chart of today's echo counts, read from the day file.

#include <cstdint>
#include <string_view>

#include "control/station_state.h"

namespace quarne {

// All 24 bars from the day file, scaled so that the highest is at most 50 pixels
// (never less than ChartScaleMax once a scale was needed); EchoCount becomes the
// count of CurrentHour.
void DrawHourChart(StationState& state);
// The bar of CurrentHour for EchoCount, at the scale of the last full drawing.
void UpdateHourBar(StationState& state);
void DrawTicks();      // the six tick marks, black
void ClearBarArea();   // light grey

// The count text of day-file line `line_index`: at most 4 characters after the
// hour and its ";".
std::string_view CountTextOfLine(std::string_view line, int line_index);
// The count a count text stands for: 0 for anything but an integer ("?", empty, "12a").
int CountOfText(std::string_view count_text);
// The top row of a bar of `count` echoes at `scale` echoes per pixel.
int BarTop(int count, double scale);

}  // namespace quarne
