#include "files/colorgramme_scale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace quarne {

namespace {

constexpr std::array<RgbColour, 5> RampStops{{
    {0, 0, 255}, {0, 255, 255}, {0, 255, 0}, {255, 255, 0}, {255, 0, 0},
}};

// The counts of the hours that have one, of the month's own days.
std::vector<int> CountedHours(const MonthCounts& month) {
  std::vector<int> counts;
  const int days = std::clamp(month.days_in_month, 0, DaysInMonthTable);
  for (int day = 0; day < days; ++day) {
    for (const std::optional<int>& count : month.hours[day]) {
      if (count) counts.push_back(*count);
    }
  }
  return counts;
}

double Mean(const std::vector<int>& counts) {
  double sum = 0;
  for (const int count : counts) sum += count;
  return sum / static_cast<double>(counts.size());
}

double StandardDeviation(const std::vector<int>& counts, double mean) {
  double squares = 0;
  for (const int count : counts) squares += (count - mean) * (count - mean);
  return std::sqrt(squares / static_cast<double>(counts.size()));
}

std::uint8_t Between(std::uint8_t from, std::uint8_t to, double along) {
  return static_cast<std::uint8_t>(std::lround(from + (to - from) * along));
}

}  // namespace

double ColorgrammeScaleTop(const MonthCounts& month) {
  const std::vector<int> counts = CountedHours(month);
  if (counts.empty()) return 1;
  const double mean = Mean(counts);
  const double spread = mean + ScaleSpreadFactor * StandardDeviation(counts, mean);
  const double highest = *std::max_element(counts.begin(), counts.end());
  return std::max(std::min(spread, highest), 1.0);
}

RgbColour ScaleRampColour(double fraction) {
  const double position = std::clamp(fraction, 0.0, 1.0) * (RampStops.size() - 1);
  const std::size_t stop = std::min(static_cast<std::size_t>(position), RampStops.size() - 2);
  const double along = position - static_cast<double>(stop);
  const RgbColour& from = RampStops[stop];
  const RgbColour& to = RampStops[stop + 1];
  return {Between(from.r, to.r, along), Between(from.g, to.g, along), Between(from.b, to.b, along)};
}

RgbColour ColorgrammeCellColour(std::optional<int> count, double top) {
  if (!count) return NoCountColour;
  if (*count > top) return AboveScaleColour;
  return ScaleRampColour(*count / top);
}

}  // namespace quarne
