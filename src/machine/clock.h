#pragma once
// The system clock as the station reads it: the backend's wall-clock instant, as the
// calendar of the clock the station counts in (local time, by the TZ rules, or UT).

#include <cstdint>

#include "machine/backend.h"

namespace quarne {

struct DosDate {
  std::uint16_t year;        // four digits
  std::uint8_t month;        // 1..12
  std::uint8_t day;          // 1..31
  std::uint8_t day_of_week;  // 0 = Sunday
};
struct DosTime {
  std::uint8_t hour, minute, second, hundredths;
};

// Which clock GetDate and GetTime follow. Local until set; set it before the station
// starts (the day files follow it from their next start, see files/clock_change.h).
enum class ClockZone { Local, Universal };
void SetClockZone(ClockZone zone);
ClockZone CurrentClockZone();

// A date and time of day in one clock.
struct CalendarTime {
  int year = 2000;      // four digits
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int day_of_week = 6;  // 0 = Sunday
  int hour = 0, minute = 0, second = 0, hundredths = 0;
};

// The calendar of `instant` in `zone` (Local by the TZ rules). A leap second reads as
// the last ordinary second of its minute; hundredths are cut, never rounded.
CalendarTime CalendarAt(WallClockInstant instant, ClockZone zone);
// The local calendar now, whichever clock the station counts in: for what follows the
// sun where the station stands (the simulated box's sky).
CalendarTime LocalCalendarNow();

// The date and the time now in the clock of CurrentClockZone().
DosDate GetDate();
DosTime GetTime();

}  // namespace quarne
