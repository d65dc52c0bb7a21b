#pragma once
// A day's echo counts as its day file holds them: what the files read and the chart draws.

#include <array>

namespace quarne {

constexpr int HoursPerDay = 24;

// One hour's line of a day file.
struct HourCount {
  int count = 0;         // 0 for anything but an integer ("?", empty, "12a")
  bool unknown = false;  // the count text holds a "?": no count for that hour
};

struct DayCounts {
  std::array<HourCount, HoursPerDay> hours;
  int highest = 0;  // the highest count of every line, those after the 24th too
};

}  // namespace quarne
