#pragma once
// The hour counted, the clock's last hour and the hour's echo count. Owned by control/.

#include <cstdint>

namespace quarne {

struct HourState {
  std::int16_t BlocksSinceClockRead = 0;
  std::int16_t ClockHour = 0;
  std::int16_t CurrentHour = 0;
  std::int16_t EchoCount = 0;
};

}  // namespace quarne
