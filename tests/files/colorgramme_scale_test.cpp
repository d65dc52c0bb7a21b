// The colorgramme's scale: a storm hour does not set its top, a month without counts
// still has one, and every count takes the colour its place on the ramp gives.

#include "files/colorgramme_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

namespace quarne {
namespace {

MonthCounts EmptyMonth(int days_in_month = 31) {
  MonthCounts month;
  month.year = 2026;
  month.month = 12;
  month.days_in_month = days_in_month;
  return month;
}

MonthCounts EveryHour(int count, int days_in_month = 31) {
  MonthCounts month = EmptyMonth(days_in_month);
  for (int day = 0; day < days_in_month; ++day) month.hours[day].fill(count);
  return month;
}

// The mean plus 1.28 standard deviations of the whole set, worked out here in the
// plainest way.
double SpreadTop(const std::vector<int>& counts) {
  double sum = 0;
  for (const int count : counts) sum += count;
  const double mean = sum / counts.size();
  double squares = 0;
  for (const int count : counts) squares += (count - mean) * (count - mean);
  return mean + 1.28 * std::sqrt(squares / counts.size());
}

TEST(ColorgrammeScaleTop, OneStormHourDoesNotSetTheTop) {
  MonthCounts month = EveryHour(10, 30);
  // Some spread, so that the top is neither the usual count nor the storm's.
  for (int day = 0; day < 30; ++day) month.hours[day][6] = 40;
  month.hours[11][4] = 1000;
  std::vector<int> counts(30 * 24, 10);
  for (int day = 0; day < 30; ++day) counts[day * 24 + 6] = 40;
  counts[11 * 24 + 4] = 1000;
  const double top = ColorgrammeScaleTop(month);
  EXPECT_NEAR(top, SpreadTop(counts), 1e-9);
  EXPECT_GT(top, 40);
  EXPECT_LT(top, 100);
  EXPECT_EQ(ColorgrammeCellColour(1000, top), AboveScaleColour);
  EXPECT_EQ(ColorgrammeCellColour(40, top), ScaleRampColour(40 / top));
}

TEST(ColorgrammeScaleTop, IsTheHighestCountWhenTheSpreadReachesAboveIt) {
  // Half the hours 0, half 100: the mean plus 1.28 deviations is 114.
  MonthCounts month = EmptyMonth(28);
  for (int day = 0; day < 28; ++day) {
    for (int hour = 0; hour < 24; ++hour) month.hours[day][hour] = hour % 2 == 0 ? 0 : 100;
  }
  EXPECT_DOUBLE_EQ(ColorgrammeScaleTop(month), 100);
  EXPECT_EQ(ColorgrammeCellColour(100, 100), ScaleRampColour(1));
}

TEST(ColorgrammeScaleTop, CountsOnlyTheHoursThatHaveOneOfTheMonthsOwnDays) {
  MonthCounts month = EmptyMonth(28);
  month.hours[0][0] = 4;
  month.hours[0][1] = 8;
  // Past the month's end: left out even if something put a count there.
  month.hours[29][0] = 5000;
  month.hours[30][23] = 5000;
  // Mean 6, deviation 2: the spread's 8.56 is above the highest, 8.
  EXPECT_DOUBLE_EQ(ColorgrammeScaleTop(month), 8);
}

TEST(ColorgrammeScaleTop, IsNeverBelowOne) {
  struct Case {
    const char* what;
    MonthCounts month;
  };
  MonthCounts one_small = EmptyMonth();
  one_small.hours[3][3] = 0;
  MonthCounts nonsense_days = EveryHour(7);
  nonsense_days.days_in_month = -3;
  const Case cases[] = {
      {"no counts at all", EmptyMonth()},
      {"only zeros", EveryHour(0)},
      {"a single hour of none", one_small},
      {"a month of no days", nonsense_days},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(ColorgrammeScaleTop(c.month), 1) << c.what;
}

TEST(ColorgrammeScale, AMonthWithoutCountsIsAllBlackOnAScaleOfOne) {
  const MonthCounts month = EmptyMonth();
  const double top = ColorgrammeScaleTop(month);
  for (int day = 0; day < 31; ++day) {
    for (int hour = 0; hour < 24; ++hour) {
      ASSERT_EQ(ColorgrammeCellColour(month.hours[day][hour], top), NoCountColour);
    }
  }
}

TEST(ScaleRampColour, RunsFromBlueThroughCyanGreenAndYellowToRed) {
  struct Stop {
    double fraction;
    RgbColour colour;
  };
  const Stop stops[] = {
      {-1, {0, 0, 255}},   {0, {0, 0, 255}},      {0.125, {0, 128, 255}}, {0.25, {0, 255, 255}},
      {0.5, {0, 255, 0}},  {0.625, {128, 255, 0}}, {0.75, {255, 255, 0}},  {0.875, {255, 128, 0}},
      {1, {255, 0, 0}},    {7, {255, 0, 0}},
  };
  for (const Stop& stop : stops) {
    const RgbColour colour = ScaleRampColour(stop.fraction);
    EXPECT_EQ(colour, stop.colour) << "at " << stop.fraction << ": " << int{colour.r} << "," << int{colour.g} << ","
                                   << int{colour.b};
  }
}

TEST(ColorgrammeCellColour, TellsNoCountFromNoneAndTheTopFromAbove) {
  struct Case {
    std::optional<int> count;
    double top;
    RgbColour colour;
  };
  const Case cases[] = {
      {std::nullopt, 50, NoCountColour},      // no count: black
      {0, 50, {0, 0, 255}},                   // a count of none is the ramp's blue
      {25, 50, {0, 255, 0}},                  // half way: green
      {50, 50, {255, 0, 0}},                  // the top itself: red
      {51, 50, AboveScaleColour},             // above it: grey
      {59, 58.57, AboveScaleColour},          // above a top that is no whole number
      {58, 58.57, ScaleRampColour(58 / 58.57)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ColorgrammeCellColour(c.count, c.top), c.colour) << (c.count ? *c.count : -1) << " of " << c.top;
  }
}

}  // namespace
}  // namespace quarne
