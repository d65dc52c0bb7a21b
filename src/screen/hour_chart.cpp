#include "screen/hour_chart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

constexpr int ChartFullHeight = 50;  // pixels of the highest bar at the day's scale
constexpr std::string_view NoCountLabel = "?";

int SlotX(int hour) { return ChartFirstSlotX + ChartSlotPitch * hour; }

void SetSolidWhiteFill() { SetFillPattern(SolidFill, White); }

void DrawBar(int colour, int x, int top) {
  SetColor(colour);
  Bar3D(x, ChartBarBase, x + ChartBarWidth - 1, top, ChartBarDepth, true);
}

void DrawLabel(int colour, int x, int y, std::string_view label) {
  SetColor(colour);
  OutTextXY(x, y, label);
}

// The x of a count label inside the bar: two digits at x + 2, three or more at x - 2.
int InsideLabelX(int x, int count) { return count >= 100 ? x - 2 : x + 2; }

// Raises the day's scale for a count that would pass the full height.
void RaiseScaleFor(ChartState& chart, int count) {
  if (count <= ChartFullHeight) return;
  const double candidate = std::max(static_cast<double>(count) / ChartFullHeight, chart.ChartScaleMax);
  chart.ChartScale = candidate;
  chart.ChartScaleMax = candidate;
}

void DrawFullBar(const ChartState& chart, int hour, const HourCount& hour_count) {
  const int count = hour_count.count;
  const int x = SlotX(hour);
  const int top = BarTop(count, chart.ChartScale);
  DrawBar(White, x, top);
  if (count > 0) FloodFill(x + ChartBarWidth - 1, top - 2, White);
  const std::string label = hour_count.unknown ? std::string(NoCountLabel) : std::to_string(count);
  if (count < 10) DrawLabel(Black, x + 16, top - 11, label);
  DrawBar(DarkGrey, x, top);
  if (count >= 10) DrawLabel(Black, InsideLabelX(x, count), ChartInsideLabelY, label);
}

}  // namespace

int BarTop(int count, double scale) {
  // The top itself is rounded, halves away from zero: a half-pixel bar stays flat.
  const int top = static_cast<int>(std::round(ChartBarBase - count / scale));
  return std::max(top, ChartHighestBarTop);
}

void DrawHourChart(ChartState& chart, const DayCounts& counts) {
  SetSolidWhiteFill();
  chart.ChartScale = 1.0;
  RaiseScaleFor(chart, counts.highest);
  ClearBarArea();
  for (int hour = 0; hour < HoursPerDay; ++hour) DrawFullBar(chart, hour, counts.hours[static_cast<std::size_t>(hour)]);
}

void UpdateHourBar(const ChartState& chart, const HourState& hour) {
  const int count = hour.EchoCount;
  const int previous = count - 1;
  const int x = SlotX(hour.CurrentHour);
  const int top = BarTop(count, chart.ChartScale);
  SetColor(White);
  // The small label of a one-digit count other than 0 stood above the bar.
  if (count >= 2 && count <= 10) VerticalLines(x + 16, x + 22, top - 2, top - 12);
  SetSolidWhiteFill();
  DrawBar(White, x, top);
  SetSolidWhiteFill();
  FloodFill(x + 22, top - 13, White);
  FloodFill(x + 15, top - 1, White);
  if (previous >= 10) DrawLabel(White, InsideLabelX(x, previous), ChartInsideLabelY, std::to_string(previous));
  const std::string label = std::to_string(count);
  if (count < 10) {
    DrawLabel(Black, x + 16, top - 10, label);
  } else {
    DrawLabel(Black, InsideLabelX(x, count), ChartInsideLabelY, label);
  }
}

void DrawTicks() {
  SetColor(Black);
  for (int y = ChartTickFirstY; y <= ChartTickLastY; y += ChartTickStep) Line(ChartTickLeft, y, ChartTickRight, y);
}

void ClearBarArea() {
  SetColor(LightGrey);
  VerticalLines(ChartBarArea.left, ChartBarArea.right, ChartBarArea.bottom, ChartBarArea.top);
}

}  // namespace quarne
