#pragma once
// The day's hourly counts as an inline SVG bar chart: 24 bars, the running hour's
// marked, an hour without a count shown as "?".

#include <array>
#include <optional>
#include <string>

#include "station/day_counts.h"

namespace quarne {

std::string HourChartSvg(const std::array<std::optional<int>, HoursPerDay>& today, int running_hour);

}  // namespace quarne
