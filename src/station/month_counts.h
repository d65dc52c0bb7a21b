#pragma once
// A month's hourly counts as the day files give them: what the network's upload file
// and the colorgramme are made from.

#include <array>
#include <optional>

#include "station/day_counts.h"

namespace quarne {

constexpr int DaysInMonthTable = 31;

struct MonthCounts {
  int year = 2000;  // four digits
  int month = 1;    // 1..12
  int days_in_month = 31;
  // hours[day - 1][hour]: the count of that hour, or none where no day file gives a
  // whole number for it (a "?", an empty or non-numeric line, a missing file, a day
  // past the month's end).
  std::array<std::array<std::optional<int>, HoursPerDay>, DaysInMonthTable> hours{};
};

}  // namespace quarne
