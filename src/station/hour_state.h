#pragma once
// The hour counted, the clock's last hour and the hour's echo count. Owned by control/.

#include <cstdint>
#include <optional>

#include "station/day_counts.h"
#include "station/short_text.h"

namespace quarne {

// The day file as the close of an hour wrote it, so that the next hour's start need
// not read it again.
struct DayCountsWritten {
  ShortText day_file;
  DayCounts counts;
};

struct HourState {
  std::int16_t BlocksSinceClockRead = 0;
  std::int16_t ClockHour = 0;
  std::int16_t CurrentHour = 0;
  std::int16_t EchoCount = 0;
  std::optional<DayCountsWritten> ClosedHourDay;  // from the hour's close to the next start
};

}  // namespace quarne
