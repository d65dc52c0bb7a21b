#include "files/colorgramme.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "files/colorgramme_scale.h"
#include "files/colorgramme_texts.h"
#include "machine/cp437.h"
#include "machine/rasteriser.h"

namespace quarne {

namespace {

constexpr int Glyph = 8;
constexpr RgbColour Paper{255, 255, 255};
constexpr RgbColour Ink{0, 0, 0};
constexpr RgbColour LabelInk{96, 96, 96};
constexpr RgbColour AxisInk{64, 64, 64};
constexpr RgbColour BarFill{52, 101, 164};
constexpr RgbColour NoCountBackground{230, 230, 230};

// The left column: the title, then one line per detail.
constexpr int Margin = 8;
constexpr int TitleY = 4, TitleScale = 2;
constexpr int DetailsY = 26, DetailStep = 10, MostDetails = 8;
constexpr int DetailValueX = Margin + 10 * Glyph;  // past the longest label, "Frequency"
constexpr int LeftColumnEnd = 340;

// The day's histogram: one 10-pixel slot per hour, its bar 8 pixels wide.
constexpr PixelBox Plot{48, 126, 240, 72};
constexpr int HourSlot = 10, BarWidth = 8;
constexpr int PlotCaptionY = 110;

// The month's map and, to its right, its colour scale.
constexpr PixelBox Map{378, 14, 31 * 8, HoursPerDay * 8};
constexpr int CellStep = 8, CellSize = 6;
constexpr int MapLabelGap = 4;
constexpr PixelBox AboveSwatch{636, Map.y, 12, 8};
constexpr PixelBox Ramp{636, 30, 12, 176};
constexpr int ScaleLabelX = Ramp.x + Ramp.width + 5;

constexpr int LabelledHours[] = {0, 6, 12, 18, 23};

// Text as the font draws it, at most `most` characters.
std::string Cp437(const std::string& utf8, std::size_t most = std::string::npos) {
  const std::string text = Utf8ToCp437(utf8);
  return text.substr(0, std::min(most, text.size()));
}

void DrawRightAligned(RgbBitmap& canvas, int right, int y, const std::string& utf8, RgbColour colour) {
  const std::string text = Cp437(utf8);
  DrawText(canvas, right - TextWidth(text), y, text, colour);
}

void DrawCentred(RgbBitmap& canvas, int centre, int y, const std::string& utf8, RgbColour colour) {
  const std::string text = Cp437(utf8);
  DrawText(canvas, centre - TextWidth(text) / 2, y, text, colour);
}

// The rectangle of `width` x `height` pixels from (x, y); nothing when either is zero.
void FillRectangle(RgbBitmap& canvas, int x, int y, int width, int height, RgbColour colour) {
  FillArea(canvas, {x, y, x + width - 1, y + height - 1}, colour);
}

void Fill(RgbBitmap& canvas, const PixelBox& box, RgbColour colour) {
  FillRectangle(canvas, box.x, box.y, box.width, box.height, colour);
}

std::optional<int> CountOf(const MonthCounts& month, int day, int hour) {
  if (day < 1 || day > std::min(month.days_in_month, DaysInMonthTable)) return std::nullopt;
  return month.hours[day - 1][hour];
}

void DrawTitleAndDetails(RgbBitmap& canvas, const MonthCounts& month, const StationRecord& station) {
  DrawText(canvas, Margin, TitleY, Cp437(MonthTitle(month.month, month.year)), Ink, TitleScale);
  const std::vector<StationDetail> details = ColorgrammeStationDetails(station);
  const std::size_t value_room = (LeftColumnEnd - DetailValueX) / Glyph;
  for (std::size_t line = 0; line < details.size() && line < MostDetails; ++line) {
    const int y = DetailsY + static_cast<int>(line) * DetailStep;
    DrawText(canvas, Margin, y, Cp437(details[line].label), LabelInk);
    DrawText(canvas, DetailValueX, y, Cp437(details[line].value, value_room), Ink);
  }
}

int DayTop(const MonthCounts& month, int day) {
  int top = 1;
  for (int hour = 0; hour < HoursPerDay; ++hour) top = std::max(top, CountOf(month, day, hour).value_or(0));
  return top;
}

// A count above zero shows at least a pixel, so that it never looks like none.
int BarHeight(int count, int top) {
  if (count <= 0) return 0;
  return std::max(1, static_cast<int>(std::lround(static_cast<double>(count) * Plot.height / top)));
}

void DrawHistogramAxes(RgbBitmap& canvas, int top) {
  const int bottom = Plot.y + Plot.height;
  FillRectangle(canvas, Plot.x - 1, Plot.y, 1, Plot.height + 1, AxisInk);
  FillRectangle(canvas, Plot.x - 1, bottom, Plot.width + 2, 1, AxisInk);
  FillRectangle(canvas, Plot.x - 3, Plot.y, 2, 1, AxisInk);
  FillRectangle(canvas, Plot.x - 3, bottom, 2, 1, AxisInk);
  DrawRightAligned(canvas, Plot.x - 5, Plot.y - Glyph / 2, std::to_string(top), Ink);
  DrawRightAligned(canvas, Plot.x - 5, bottom - Glyph / 2, "0", Ink);
  for (const int hour : LabelledHours) {
    const int centre = Plot.x + hour * HourSlot + HourSlot / 2;
    FillRectangle(canvas, centre - 1, bottom + 1, 2, 2, AxisInk);
    DrawCentred(canvas, centre, bottom + 5, std::to_string(hour), Ink);
  }
}

void DrawDayHistogram(RgbBitmap& canvas, const MonthCounts& month, int day) {
  const int top = DayTop(month, day);
  DrawText(canvas, Plot.x, PlotCaptionY, Cp437(DayTitle(month.month, day) + ", counts per hour"), Ink);
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    const int x = Plot.x + hour * HourSlot + (HourSlot - BarWidth) / 2;
    const std::optional<int> count = CountOf(month, day, hour);
    if (!count) {
      FillRectangle(canvas, x, Plot.y, BarWidth, Plot.height, NoCountBackground);
      continue;
    }
    const int height = BarHeight(*count, top);
    FillRectangle(canvas, x, Plot.y + Plot.height - height, BarWidth, height, BarFill);
  }
  DrawHistogramAxes(canvas, top);
}

std::string HourAxisTitle(const StationRecord& station) {
  if (!station.utc) return "hour";
  return *station.utc ? "UT" : "local";
}

// Every fifth day and the month's last; a label too close to the last gives way to it.
std::vector<int> LabelledDays(int last_day) {
  std::vector<int> days;
  for (const int day : {1, 5, 10, 15, 20, 25}) {
    if (last_day - day >= 3) days.push_back(day);
  }
  days.push_back(last_day);
  return days;
}

void DrawMapLabels(RgbBitmap& canvas, const MonthCounts& month, const StationRecord& station) {
  const int label_right = Map.x - MapLabelGap;
  const int title_y = Map.y - Glyph - 3;
  DrawRightAligned(canvas, label_right, title_y, HourAxisTitle(station), LabelInk);
  DrawCentred(canvas, Map.x + Map.width / 2, title_y, "Counts per hour of each day", Ink);
  for (const int hour : LabelledHours) {
    DrawRightAligned(canvas, label_right, Map.y + hour * CellStep, std::to_string(hour), Ink);
  }
  const int days_y = Map.y + Map.height + 4;
  DrawRightAligned(canvas, label_right, days_y, "day", LabelInk);
  for (const int day : LabelledDays(std::clamp(month.days_in_month, 1, DaysInMonthTable))) {
    DrawCentred(canvas, Map.x + (day - 1) * CellStep + CellStep / 2, days_y, std::to_string(day), Ink);
  }
}

void DrawMonthMap(RgbBitmap& canvas, const MonthCounts& month, double top) {
  Fill(canvas, Map, NoCountColour);
  for (int day = 1; day <= DaysInMonthTable; ++day) {
    for (int hour = 0; hour < HoursPerDay; ++hour) {
      Fill(canvas, ColorgrammeCellBox(day, hour), ColorgrammeCellColour(CountOf(month, day, hour), top));
    }
  }
}

// A bar under the map's column of the day the histogram shows.
void DrawCurrentDayMark(RgbBitmap& canvas, int day) {
  FillRectangle(canvas, ColorgrammeCellBox(day, 0).x, Map.y + Map.height + 1, CellSize, 2, Ink);
}

void DrawScaleLabel(RgbBitmap& canvas, int y, const std::string& text) {
  FillRectangle(canvas, Ramp.x + Ramp.width, y, 3, 1, AxisInk);
  DrawText(canvas, ScaleLabelX, y - Glyph / 2, Cp437(text), Ink);
}

void DrawColourScale(RgbBitmap& canvas, double top) {
  const int bottom = Ramp.y + Ramp.height - 1;
  for (int y = Ramp.y; y <= bottom; ++y) {
    const double fraction = static_cast<double>(bottom - y) / (Ramp.height - 1);
    FillRectangle(canvas, Ramp.x, y, Ramp.width, 1, ScaleRampColour(fraction));
  }
  DrawScaleLabel(canvas, Ramp.y, ScaleValueText(top));
  DrawScaleLabel(canvas, Ramp.y + Ramp.height / 2, ScaleValueText(top / 2));
  DrawScaleLabel(canvas, bottom, "0");
  Fill(canvas, AboveSwatch, AboveScaleColour);
  DrawText(canvas, ScaleLabelX, AboveSwatch.y, Cp437("more"), LabelInk);
}

}  // namespace

PixelBox ColorgrammeCellBox(int day, int hour) {
  const int gap = (CellStep - CellSize) / 2;
  return {Map.x + (day - 1) * CellStep + gap, Map.y + hour * CellStep + gap, CellSize, CellSize};
}

PixelBox ColorgrammeMapBox() { return Map; }

RgbImage RenderColorgramme(const MonthCounts& month, const StationRecord& station, int current_day) {
  RgbImage image = BlankImage(ColorgrammeWidth, ColorgrammeHeight, Paper);
  RgbBitmap canvas = BitmapOf(image);
  const double top = ColorgrammeScaleTop(month);
  const int day = std::clamp(current_day, 1, std::clamp(month.days_in_month, 1, DaysInMonthTable));
  DrawTitleAndDetails(canvas, month, station);
  DrawDayHistogram(canvas, month, day);
  DrawMonthMap(canvas, month, top);
  DrawMapLabels(canvas, month, station);
  DrawCurrentDayMark(canvas, day);
  DrawColourScale(canvas, top);
  return image;
}

}  // namespace quarne
