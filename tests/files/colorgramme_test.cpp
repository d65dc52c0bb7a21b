// The colorgramme as drawn: the whole picture of a fixture month against its golden
// PNG, and the map's cells where the layout puts them.

#include "files/colorgramme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

#include "files/colorgramme_scale.h"
#include "files/png_encoding.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

constexpr RgbColour White{255, 255, 255};

// February 2026 (28 days) as a station sees it: more echoes towards dawn and during a
// shower around the 22nd, a storm hour
// of four digits on the 14th, a few gaps, the 8th and 9th without day files, the day
// under way (the 17th) counted up to 19 h and a quiet hour of none on the 20th.
MonthCounts FixtureMonth() {
  MonthCounts month;
  month.year = 2026;
  month.month = 2;
  month.days_in_month = 28;
  for (int day = 1; day <= 28; ++day) {
    for (int hour = 0; hour < HoursPerDay; ++hour) {
      const double dawn = 0.5 * (1 + std::cos((hour - 6) * 2 * M_PI / 24));
      const double shower = std::exp(-(day - 22) * (day - 22) / 8.0);
      month.hours[day - 1][hour] = static_cast<int>(10 + (40 + 60 * shower) * dawn + (day * 7 + hour * 3) % 11);
    }
  }
  month.hours[13][5] = 1234;
  for (int hour = 10; hour <= 13; ++hour) month.hours[2][hour].reset();
  month.hours[7] = {};
  month.hours[8] = {};
  for (int hour = 20; hour < HoursPerDay; ++hour) month.hours[16][hour].reset();
  month.hours[19][15] = 0;
  return month;
}

StationRecord FixtureStation() {
  StationRecord station;
  station.observer = "Dupont";
  station.country = "France";
  station.city = "Saint-Étienne";
  station.latitude = 45.434;
  station.longitude = 4.390;
  station.frequency = "143050000";
  station.antenna = "3-element Yagi";
  station.azimuth = "180";
  station.elevation = "30";
  station.preamplifier = "none";
  station.receiver = "SDR, USB dongle";
  station.method = "audio echo count";
  station.utc = true;
  return station;
}

bool UpdatingGoldens() {
  const char* value = std::getenv("QUARNE_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

std::string ActualPathFor(const std::string& golden_png_path) {
  const std::filesystem::path golden(golden_png_path);
  return (golden.parent_path() / (golden.stem().string() + "-ACTUAL.png")).string();
}

// Every pixel of `image` against the golden PNG; on a mismatch the image is written
// beside it as NAME-ACTUAL.png. QUARNE_UPDATE_GOLDEN=1 writes the golden instead.
::testing::AssertionResult MatchesGolden(const RgbImage& image, const std::string& golden_png_path) {
  if (UpdatingGoldens()) {
    testing::WriteFile(golden_png_path, PngBytes(image));
    return ::testing::AssertionSuccess();
  }
  const std::string actual_path = ActualPathFor(golden_png_path);
  const auto golden = testing::ReadPngRgb(golden_png_path);
  if (!golden || golden->width != image.width || golden->height != image.height) {
    testing::WriteFile(actual_path, PngBytes(image));
    return ::testing::AssertionFailure() << "no golden of " << image.width << " x " << image.height << " at "
                                         << golden_png_path << " (the picture is in " << actual_path
                                         << "; QUARNE_UPDATE_GOLDEN=1 writes the golden)";
  }
  long differing = 0;
  std::size_t first = 0;
  for (std::size_t i = 0; i < image.bytes.size(); i += 3) {
    if (!std::equal(&image.bytes[i], &image.bytes[i] + 3, &golden->rgb[i]) && differing++ == 0) first = i;
  }
  if (differing == 0) {
    std::filesystem::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  testing::WriteFile(actual_path, PngBytes(image));
  const std::size_t pixel = first / 3;
  return ::testing::AssertionFailure() << differing << " pixels differ from " << golden_png_path << ", the first at ("
                                       << pixel % image.width << ", " << pixel / image.width
                                       << "); the picture is in " << actual_path;
}

std::string Described(RgbColour colour) {
  std::ostringstream text;
  text << "(" << int{colour.r} << "," << int{colour.g} << "," << int{colour.b} << ")";
  return text.str();
}

// Every pixel of the box has `colour`.
::testing::AssertionResult BoxIs(const RgbImage& image, const PixelBox& box, RgbColour colour) {
  for (int y = box.y; y < box.y + box.height; ++y) {
    for (int x = box.x; x < box.x + box.width; ++x) {
      if (PixelAt(image, x, y) != colour) {
        return ::testing::AssertionFailure() << "(" << x << ", " << y << ") is " << Described(PixelAt(image, x, y))
                                             << ", not " << Described(colour);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Colorgramme, TheFixtureMonthMatchesItsGolden) {
  const RgbImage image = RenderColorgramme(FixtureMonth(), FixtureStation(), 17);
  ASSERT_EQ(image.width, 700);
  ASSERT_EQ(image.height, 220);
  EXPECT_TRUE(MatchesGolden(image, testing::GoldenPath("files", "colorgramme_fixture")));
}

TEST(Colorgramme, TheMapIsADayColumnAndAnHourRowOfEightPixelsEach) {
  const PixelBox map = ColorgrammeMapBox();
  EXPECT_EQ(map.width, 248);
  EXPECT_EQ(map.height, 192);
  const PixelBox first = ColorgrammeCellBox(1, 0);
  const PixelBox next_day = ColorgrammeCellBox(2, 0);
  const PixelBox next_hour = ColorgrammeCellBox(1, 1);
  const PixelBox last = ColorgrammeCellBox(31, 23);
  EXPECT_EQ(first.width, 6);
  EXPECT_EQ(first.height, 6);
  EXPECT_EQ(next_day.x - first.x, 8);
  EXPECT_EQ(next_day.y, first.y);
  EXPECT_EQ(next_hour.y - first.y, 8);
  // Hour 0 of day 1 at the map's top left corner, hour 23 of day 31 at its bottom right.
  EXPECT_EQ(first.x, map.x + 1);
  EXPECT_EQ(first.y, map.y + 1);
  EXPECT_EQ(last.x + last.width, map.x + map.width - 1);
  EXPECT_EQ(last.y + last.height, map.y + map.height - 1);
}

TEST(Colorgramme, EachCellShowsItsHourOnTheMonthsScale) {
  const MonthCounts month = FixtureMonth();
  const double top = ColorgrammeScaleTop(month);
  const RgbImage image = RenderColorgramme(month, FixtureStation(), 17);
  struct Cell {
    int day, hour;
    RgbColour expected;
  };
  const Cell cells[] = {
      {1, 0, ColorgrammeCellColour(month.hours[0][0], top)},
      {1, 23, ColorgrammeCellColour(month.hours[0][23], top)},
      {28, 6, ColorgrammeCellColour(month.hours[27][6], top)},
      {20, 15, ScaleRampColour(0)},  // a count of none: blue, not black
      {3, 11, NoCountColour},        // a gap in a day file
      {8, 0, NoCountColour},         // a day without its file
      {17, 23, NoCountColour},       // the day under way, later hours
      {29, 12, NoCountColour},       // past the month's end
      {14, 5, AboveScaleColour},     // the storm hour
  };
  for (const Cell& cell : cells) {
    EXPECT_TRUE(BoxIs(image, ColorgrammeCellBox(cell.day, cell.hour), cell.expected))
        << "day " << cell.day << ", hour " << cell.hour;
  }
}

// One count in the whole month, at hour 0 of the 1st: the map's top left cell is red
// (the count is the top), and nothing else of the map is.
TEST(Colorgramme, HourZeroOfTheFirstIsTheTopLeftCell) {
  MonthCounts month;
  month.days_in_month = 31;
  month.hours[0][0] = 5;
  const RgbImage image = RenderColorgramme(month, StationRecord{}, 1);
  const PixelBox map = ColorgrammeMapBox();
  EXPECT_TRUE(BoxIs(image, {map.x + 1, map.y + 1, 6, 6}, ScaleRampColour(1)));
  int lit = 0;
  for (int y = map.y; y < map.y + map.height; ++y) {
    for (int x = map.x; x < map.x + map.width; ++x) lit += PixelAt(image, x, y) != NoCountColour;
  }
  EXPECT_EQ(lit, 36);
}

TEST(Colorgramme, TheCellsStandApartOnBlack) {
  const RgbImage image = RenderColorgramme(FixtureMonth(), FixtureStation(), 17);
  const PixelBox cell = ColorgrammeCellBox(10, 10);
  EXPECT_TRUE(BoxIs(image, {cell.x - 1, cell.y - 1, cell.width + 2, 1}, NoCountColour));
  EXPECT_TRUE(BoxIs(image, {cell.x - 1, cell.y + cell.height, cell.width + 2, 1}, NoCountColour));
  EXPECT_TRUE(BoxIs(image, {cell.x - 1, cell.y, 1, cell.height}, NoCountColour));
  EXPECT_TRUE(BoxIs(image, {cell.x + cell.width, cell.y, 1, cell.height}, NoCountColour));
}

TEST(Colorgramme, AMonthWithoutCountsIsABlackMapOnWhite) {
  MonthCounts month;
  month.year = 2026;
  month.month = 12;
  month.days_in_month = 31;
  const RgbImage image = RenderColorgramme(month, StationRecord{}, 1);
  EXPECT_TRUE(BoxIs(image, ColorgrammeMapBox(), NoCountColour));
  EXPECT_EQ(PixelAt(image, 0, 0), White);
  EXPECT_EQ(PixelAt(image, 699, 219), White);
}

// Each of these pictures draws without a fault (and, under the sanitizers, without a
// byte outside the image).
TEST(Colorgramme, OutOfRangeDaysAndLongTextsStayInsideThePicture) {
  MonthCounts month = FixtureMonth();
  StationRecord station = FixtureStation();
  station.city = std::string(200, 'W');
  station.observer = "A_very_long_observer_code_that_runs_on_and_on";
  for (const int day : {-5, 0, 1, 28, 29, 31, 400}) {
    const RgbImage image = RenderColorgramme(month, station, day);
    EXPECT_EQ(image.bytes.size(), 700u * 220u * 3u) << "day " << day;
  }
  month.days_in_month = 99;
  month.month = 13;
  const RgbImage image = RenderColorgramme(month, station, 40);
  EXPECT_EQ(image.bytes.size(), 700u * 220u * 3u);
}

}  // namespace
}  // namespace quarne
