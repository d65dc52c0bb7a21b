#include "screen/hour_chart.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "files/text_file_reader.h"
#include "platform/graphics.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

constexpr int HourCount = 24;
constexpr int FirstSlotX = 35, SlotPitch = 23, BarWidth = 19, BarDepth = 20;
constexpr int BarBase = 455, HighestBarTop = 400;
constexpr int BarAreaLeft = 35, BarAreaRight = 608, BarAreaTop = 385, BarAreaBottom = 454;
constexpr int TickLeft = 30, TickRight = 32, TickFirstY = 405, TickLastY = 455, TickStep = 10;
constexpr int InsideLabelY = 448;
constexpr int ChartFullHeight = 50;  // pixels of the highest bar at the day's scale
constexpr std::string_view NoCountLabel = "?";

int SlotX(int hour) { return FirstSlotX + SlotPitch * hour; }

void SetSolidWhiteFill() { SetFillPattern(SolidFill, White); }

void DrawBar(int colour, int x, int top) {
  SetColor(colour);
  Bar3D(x, BarBase, x + BarWidth - 1, top, BarDepth, true);
}

void DrawLabel(int colour, int x, int y, std::string_view label) {
  SetColor(colour);
  OutTextXY(x, y, label);
}

// The x of a count label inside the bar: two digits at x + 2, three or more at x - 2.
int InsideLabelX(int x, int count) { return count >= 100 ? x - 2 : x + 2; }

// Raises the day's scale for a count that would pass the full height.
void RaiseScaleFor(StationState& state, int count) {
  if (count <= ChartFullHeight) return;
  const double candidate = std::max(static_cast<double>(count) / ChartFullHeight, state.ChartScaleMax);
  state.ChartScale = candidate;
  state.ChartScaleMax = candidate;
}

void FindScale(StationState& state, std::string_view day_file, std::string_view name) {
  TextReader reader{day_file, name};
  for (int i = 0; !AtEndOfFile(reader); ++i) {
    const ShortText line = ReadTextField(reader);
    RaiseScaleFor(state, CountOfText(CountTextOfLine(line, i)));
  }
}

void DrawFullBar(const StationState& state, int hour, std::string_view count_text, int count) {
  const int x = SlotX(hour);
  const int top = BarTop(count, state.ChartScale);
  DrawBar(White, x, top);
  if (count > 0) FloodFill(x + BarWidth - 1, top - 2, White);
  const std::string label =
      count_text.find('?') != std::string_view::npos ? std::string(NoCountLabel) : std::to_string(count);
  if (count < 10) DrawLabel(Black, x + 16, top - 11, label);
  DrawBar(DarkGrey, x, top);
  if (count >= 10) DrawLabel(Black, InsideLabelX(x, count), InsideLabelY, label);
}

}  // namespace

std::string_view CountTextOfLine(std::string_view line, int line_index) {
  const std::size_t start = line_index < 10 ? 2 : 3;
  if (line.size() <= start) return {};
  return line.substr(start, 4);
}

int CountOfText(std::string_view count_text) {
  // from_chars takes no "+", so a leading one is passed over here.
  if (!count_text.empty() && count_text[0] == '+') {
    count_text.remove_prefix(1);
    if (count_text.empty() || count_text[0] == '+' || count_text[0] == '-') return 0;
  }
  int count = 0;
  const auto result = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (result.ec != std::errc{} || result.ptr != count_text.data() + count_text.size()) return 0;
  return count;
}

int BarTop(int count, double scale) {
  // The top itself is rounded, halves away from zero: a half-pixel bar stays flat.
  const int top = static_cast<int>(std::round(BarBase - count / scale));
  return std::max(top, HighestBarTop);
}

void DrawHourChart(StationState& state) {
  SetSolidWhiteFill();
  state.ChartScale = 1.0;
  const std::string day_file = LoadFile(state.HourCountFile);
  FindScale(state, day_file, state.HourCountFile);
  ClearBarArea();
  TextReader reader{day_file, state.HourCountFile};
  int current_hour_count = 0;
  for (int hour = 0; hour < HourCount; ++hour) {
    const ShortText line = ReadTextField(reader);
    const std::string_view count_text = CountTextOfLine(line, hour);
    const int count = CountOfText(count_text);
    if (hour == state.CurrentHour) current_hour_count = count;
    DrawFullBar(state, hour, count_text, count);
  }
  state.EchoCount = static_cast<std::int16_t>(current_hour_count);
}

void UpdateHourBar(StationState& state) {
  const int count = state.EchoCount;
  const int previous = count - 1;
  const int x = SlotX(state.CurrentHour);
  const int top = BarTop(count, state.ChartScale);
  SetColor(White);
  // The small label of a one-digit count other than 0 stood above the bar.
  if (count >= 2 && count <= 10) VerticalLines(x + 16, x + 22, top - 2, top - 12);
  SetSolidWhiteFill();
  DrawBar(White, x, top);
  SetSolidWhiteFill();
  FloodFill(x + 22, top - 13, White);
  FloodFill(x + 15, top - 1, White);
  if (previous >= 10) DrawLabel(White, InsideLabelX(x, previous), InsideLabelY, std::to_string(previous));
  const std::string label = std::to_string(count);
  if (count < 10) {
    DrawLabel(Black, x + 16, top - 10, label);
  } else {
    DrawLabel(Black, InsideLabelX(x, count), InsideLabelY, label);
  }
}

void DrawTicks() {
  SetColor(Black);
  for (int y = TickFirstY; y <= TickLastY; y += TickStep) Line(TickLeft, y, TickRight, y);
}

void ClearBarArea() {
  SetColor(LightGrey);
  VerticalLines(BarAreaLeft, BarAreaRight, BarAreaBottom, BarAreaTop);
}

}  // namespace quarne
