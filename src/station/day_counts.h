#pragma once
// A day's echo counts as its day file holds them: what the files read and the chart draws.

#include <array>
#include <optional>

namespace quarne {

constexpr int HoursPerDay = 24;

// One hour's line of a day file.
struct HourCount {
  int count = 0;         // 0 where unknown
  bool unknown = false;  // the line gives no whole number ("?", empty, "12a", "-3", a missing line)
  std::optional<int> known() const { return unknown ? std::nullopt : std::optional<int>(count); }
};

struct DayCounts {
  std::array<HourCount, HoursPerDay> hours;
  int highest = 0;  // the highest known count of the 24
};

}  // namespace quarne
