#include "screen/hour_chart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <string>

#include "files/day_file.h"
#include "machine/cp437.h"
#include "machine/font8x8.h"
#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"
#include "files/files_test_support.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CountPixels;
using testing::PixelsEqual;

int SlotX(int hour) { return 35 + 23 * hour; }

std::string DayFile(const std::map<int, std::string>& counts, int lines = 24) {
  return testing::DayFileBytes(counts, lines);
}

// The bar's top: the highest row where the slot's whole front width, x .. x + 18,
// is `colour` (the front's top edge); -1 when there is none.
int FrontTop(int hour, int colour) {
  const int x = SlotX(hour);
  for (int y = 385; y <= 455; ++y) {
    if (CountPixels(x, y, x + 18, y, colour) == 19) return y;
  }
  return -1;
}

bool GlyphSet(std::string_view text, int column, int row) {
  const std::string codes = Utf8ToCp437(text);
  const int cell = column / 8;
  if (column < 0 || cell >= static_cast<int>(codes.size())) return false;
  return Font8x8[static_cast<std::uint8_t>(codes[cell])][row] & (0x80u >> (column % 8));
}

struct Area {
  int left, top, right, bottom;
};

// The label's cells at (x, y), rows 0..6, within `area` (all of them by default):
// the glyph's pixels in `ink`, every other pixel `background`. (Row 7 of a digit is
// empty, and a bar's outline may cross it.)
::testing::AssertionResult LabelShows(int x, int y, const std::string& text, int ink, int background,
                                      Area area = {-1, -1, -1, -1}) {
  const int width = 8 * static_cast<int>(Utf8ToCp437(text).size());
  if (area.left < 0) area = {x, y, x + width - 1, y + 6};
  for (int sy = std::max(area.top, y); sy <= std::min(area.bottom, y + 6); ++sy) {
    for (int sx = area.left; sx <= area.right; ++sx) {
      const int expected = GlyphSet(text, sx - x, sy - y) ? ink : background;
      if (GetPixel(sx, sy) != expected) {
        return ::testing::AssertionFailure() << "label \"" << text << "\": (" << sx << ", " << sy << ") is "
                                             << int(GetPixel(sx, sy)) << ", expected " << expected;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The cells of a label above the bar of `hour`, short of the next slot's bar.
Area AboveBar(int hour, int y) { return {SlotX(hour) + 16, y, SlotX(hour) + 22, y + 6}; }
// The white inside of the front of a bar of `hour` whose top is `top`.
Area InsideFront(int hour, int top) { return {SlotX(hour) + 1, top + 1, SlotX(hour) + 17, 454}; }

class HourChart : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
    state.day.DayFile = "05012003.sta";
    state.hour.CurrentHour = 10;
  }
  void Draw(const std::string& day_file) {
    testing::WriteFile(folder / "05012003.sta", day_file);
    DrawHourChart(state.chart, ReadDayCounts(state.day.DayFile));
  }
  testing::TempFolder folder{true};
  StationState state;
};

TEST_F(HourChart, ScaleKeepsTheHighestBarWithinFiftyPixels) {
  const struct {
    const char* what;
    double scale_max_before;
    std::string day;
    double scale, scale_max;
    int hour, top;
  } cases[] = {
      {"all ?", 0, DayFile({}), 1, 0, 0, 455},
      {"largest 50", 0, DayFile({{4, "50"}}), 1, 0, 4, 405},
      {"largest 51", 0, DayFile({{4, "51"}}), 1.02, 1.02, 4, 405},
      {"largest 100", 0, DayFile({{4, "100"}, {6, "60"}}), 2, 2, 4, 405},
      {"60 after a 200-echo day", 4, DayFile({{4, "60"}}), 4, 4, 4, 440},
      {"50 after a 200-echo day", 4, DayFile({{4, "50"}}), 1, 4, 4, 405},
      {"300 after a 200-echo day", 4, DayFile({{4, "300"}}), 6, 6, 4, 405},
      {"a count on a 25th line is no hour", 0, DayFile({{4, "50"}, {24, "250"}}, 25), 1, 0, 4, 405},
      {"a count above 9999 is unknown", 0, DayFile({{12, "12345"}}), 1, 0, 12, 455},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    state.chart.ChartScaleMax = c.scale_max_before;
    state.chart.ChartScale = 7;
    Draw(c.day);
    EXPECT_DOUBLE_EQ(state.chart.ChartScale, c.scale);
    EXPECT_DOUBLE_EQ(state.chart.ChartScaleMax, c.scale_max);
    EXPECT_EQ(FrontTop(c.hour, DarkGrey), c.top);
  }
}

TEST_F(HourChart, ScaleOfA200EchoDayStaysForLaterDaysThatNeedAScale) {
  Draw(DayFile({{4, "200"}}));
  EXPECT_DOUBLE_EQ(state.chart.ChartScale, 4);
  Draw(DayFile({{7, "60"}}));
  EXPECT_DOUBLE_EQ(state.chart.ChartScale, 4);
  EXPECT_EQ(FrontTop(7, DarkGrey), 440);
  Draw(DayFile({{7, "50"}}));
  EXPECT_DOUBLE_EQ(state.chart.ChartScale, 1);
  EXPECT_DOUBLE_EQ(state.chart.ChartScaleMax, 4);
  EXPECT_EQ(FrontTop(7, DarkGrey), 405);
}

TEST_F(HourChart, FreshDayDrawsFlatBarsWithQuestionMarks) {
  SetColor(Red);
  VerticalLines(35, 608, 385, 454);
  Draw(DayFile({}));
  for (int hour = 0; hour < 24; ++hour) {
    SCOPED_TRACE(hour);
    const int x = SlotX(hour);
    EXPECT_TRUE(PixelsEqual(x, 455, x + 18, 455, DarkGrey));
    EXPECT_TRUE(LabelShows(x + 16, 444, "?", Black, LightGrey, AboveBar(hour, 444)));
    EXPECT_EQ(FrontTop(hour, DarkGrey), 455);
  }
  EXPECT_EQ(CountPixels(35, 385, 608, 454, Red), 0) << "the bar area was cleared";
}

TEST_F(HourChart, EmptyDayFileDrawsFlatBarsLabelledUnknown) {
  Draw("");
  for (int hour : {0, 9, 10, 23}) {
    EXPECT_TRUE(LabelShows(SlotX(hour) + 16, 444, "?", Black, LightGrey, AboveBar(hour, 444))) << hour;
  }
}

TEST_F(HourChart, LabelsStandAboveOrInsideTheBarByTheirDigits) {
  Draw(DayFile({{2, "9"}, {3, "10"}, {6, "1"}, {7, "0"}, {8, "50"}}));
  ASSERT_DOUBLE_EQ(state.chart.ChartScale, 1);
  // Below 10: above the bar, on its white top face (or over the field for 0).
  EXPECT_TRUE(LabelShows(SlotX(2) + 16, 446 - 11, "9", Black, White, AboveBar(2, 446 - 11)));
  EXPECT_TRUE(LabelShows(SlotX(6) + 16, 454 - 11, "1", Black, White, AboveBar(6, 454 - 11)));
  EXPECT_TRUE(LabelShows(SlotX(7) + 16, 455 - 11, "0", Black, LightGrey, AboveBar(7, 444)));
  // From 10: inside the bar's white front, at x + 2.
  EXPECT_TRUE(LabelShows(SlotX(3) + 2, 448, "10", Black, White, InsideFront(3, 445)));
  EXPECT_EQ(CountPixels(SlotX(3), 385, SlotX(3) + 38, 444, Black), 0) << "nothing above the bar of 10";

  Draw(DayFile({{4, "99"}, {5, "100"}}));
  ASSERT_DOUBLE_EQ(state.chart.ChartScale, 2);
  EXPECT_TRUE(LabelShows(SlotX(4) + 2, 448, "99", Black, White, InsideFront(4, 405)));
  // From 100 at x - 2, over the bar's edges.
  EXPECT_TRUE(LabelShows(SlotX(5) - 2, 448, "100", Black, White, InsideFront(5, 405)));
}

TEST_F(HourChart, EveryBarEndsWithADarkGreyOutlineAndAWhiteTopFace) {
  // Three slots apart, so that no bar's faces reach into another's.
  Draw(DayFile({{2, "9"}, {5, "10"}, {8, "50"}, {11, "1"}}));
  for (const auto& [hour, top] : {std::pair{2, 446}, {5, 445}, {8, 405}, {11, 454}}) {
    SCOPED_TRACE(hour);
    const int x = SlotX(hour);
    EXPECT_EQ(FrontTop(hour, DarkGrey), top);
    EXPECT_TRUE(PixelsEqual(x + 18, top, x + 18, 455, DarkGrey)) << "front, right edge";
    EXPECT_TRUE(PixelsEqual(x, 455, x + 18, 455, DarkGrey)) << "front, bottom edge";
    EXPECT_EQ(GetPixel(x + 38, top - 15), DarkGrey) << "back corner of the top face";
    EXPECT_EQ(GetPixel(x + 18, top - 2), White) << "the top face is filled";
    EXPECT_EQ(GetPixel(x + 5, top - 8), LightGrey) << "left of the top face";
    EXPECT_EQ(GetPixel(x + 9, top + 1 == 455 ? 455 : top + 1), top + 1 == 455 ? DarkGrey : White);
  }
}

TEST_F(HourChart, CurrentBarGrowsOnePixelAnEchoAndStopsAtY400) {
  Draw(DayFile({}));
  const int x = SlotX(10);
  for (int n = 1; n <= 60; ++n) {
    SCOPED_TRACE(n);
    state.hour.EchoCount = static_cast<std::int16_t>(n);
    UpdateHourBar(state.chart, state.hour);
    const int top = std::max(455 - n, 400);
    ASSERT_EQ(FrontTop(10, White), top);
    ASSERT_NE(GetPixel(x, top - 1), White);
    if (n < 10) {
      ASSERT_TRUE(LabelShows(x + 16, top - 10, std::to_string(n), Black, White, AboveBar(10, top - 10)));
    } else {
      ASSERT_TRUE(LabelShows(x + 2, 448, std::to_string(n), Black, White, InsideFront(10, top)))
          << "the old count is wiped";
      ASSERT_EQ(CountPixels(x + 1, 385, x + 38, top - 1, Black), 0) << "no small label is left above the bar";
    }
  }
  EXPECT_EQ(FrontTop(9, DarkGrey), 455) << "the neighbours stay as drawn";
  EXPECT_EQ(FrontTop(11, DarkGrey), 455);
}

TEST_F(HourChart, CurrentBarPassesTo100WithItsLabelAtXMinus2) {
  Draw(DayFile({{10, "98"}}));
  const int x = SlotX(10);
  for (int n : {99, 100, 101}) {
    SCOPED_TRACE(n);
    state.hour.EchoCount = static_cast<std::int16_t>(n);
    UpdateHourBar(state.chart, state.hour);
    const int label_x = n < 100 ? x + 2 : x - 2;
    EXPECT_TRUE(LabelShows(label_x, 448, std::to_string(n), Black, White, InsideFront(10, 403)));
  }
  EXPECT_DOUBLE_EQ(state.chart.ChartScale, 98.0 / 50);
  EXPECT_EQ(FrontTop(10, White), 455 - 52) << "101 / 1.96 rounds to 52";
}

TEST_F(HourChart, BarTopsRoundHalvesAwayFromZero) {
  // 455 - 0.5 is 454.5, which rounds to 455: the top is rounded, not the height.
  EXPECT_EQ(BarTop(1, 2.0), 455);
  EXPECT_EQ(BarTop(3, 2.0), 454);
  EXPECT_EQ(BarTop(5, 2.0), 453);
  EXPECT_EQ(BarTop(0, 4.0), 455);
  EXPECT_EQ(BarTop(54, 1.0), 401);
  EXPECT_EQ(BarTop(9999, 1.0), 400);
}

TEST_F(HourChart, ClearBarAreaAndTicks) {
  SetColor(Red);
  VerticalLines(0, 639, 380, 460);
  ClearBarArea();
  EXPECT_TRUE(PixelsEqual(35, 385, 608, 454, LightGrey));
  EXPECT_TRUE(PixelsEqual(35, 384, 608, 384, Red));
  EXPECT_TRUE(PixelsEqual(35, 455, 608, 455, Red));
  EXPECT_TRUE(PixelsEqual(34, 385, 34, 454, Red));
  EXPECT_TRUE(PixelsEqual(609, 385, 609, 454, Red));
  EXPECT_EQ(GetColor(), LightGrey);

  DrawTicks();
  for (int y = 380; y <= 460; ++y) {
    const bool tick = y >= 405 && y <= 455 && y % 10 == 5;
    EXPECT_TRUE(PixelsEqual(30, y, 32, y, tick ? Black : Red)) << y;
  }
  EXPECT_TRUE(PixelsEqual(29, 405, 29, 455, Red));
  EXPECT_TRUE(PixelsEqual(33, 405, 33, 455, Red));
}

}  // namespace
}  // namespace quarne
