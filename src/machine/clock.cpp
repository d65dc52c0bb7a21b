/*
 * Turns the backend's wall-clock instant into calendar fields. GetDate and GetTime follow the zone
 * held in one atomic, while LocalCalendarNow passes Local whatever that zone is. They read the
 * clock through Backend, so a backend must be installed first; CalendarAt needs none.
 */
#include "machine/clock.h"

#include <time.h>

#include <atomic>
#include <ctime>

namespace quarne {

namespace {

std::atomic<ClockZone>& ZoneInUse() {
  static std::atomic<ClockZone> zone{ClockZone::Local};
  return zone;
}

CalendarTime StationCalendarNow() { return CalendarAt(Backend().WallClock(), CurrentClockZone()); }

}  // namespace

void SetClockZone(ClockZone zone) { ZoneInUse().store(zone); }

ClockZone CurrentClockZone() { return ZoneInUse().load(); }

CalendarTime CalendarAt(WallClockInstant instant, ClockZone zone) {
  const std::time_t seconds = static_cast<std::time_t>(instant.seconds);
  std::tm fields{};
  if (zone == ClockZone::Universal) {
    // The _r forms write into the caller's fields instead of a static buffer shared by the whole
    // process.
    gmtime_r(&seconds, &fields);
  } else {
    localtime_r(&seconds, &fields);
  }
  CalendarTime result;
  // tm counts years from 1900 and months from 0.
  result.year = fields.tm_year + 1900;
  result.month = fields.tm_mon + 1;
  result.day = fields.tm_mday;
  result.day_of_week = fields.tm_wday;
  result.hour = fields.tm_hour;
  result.minute = fields.tm_min;
  // A leap second reads as the last ordinary second of its minute.
  result.second = fields.tm_sec > 59 ? 59 : fields.tm_sec;
  // Integer division cuts: 999'999'999 gives 99, so the result stays within two digits.
  result.hundredths = static_cast<int>(instant.nanoseconds / 10'000'000);
  return result;
}

CalendarTime LocalCalendarNow() { return CalendarAt(Backend().WallClock(), ClockZone::Local); }

DosDate GetDate() {
  // One reading supplies all the fields, so they agree with one another.
  const CalendarTime now = StationCalendarNow();
  return DosDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint8_t>(now.month),
                 static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.day_of_week)};
}

DosTime GetTime() {
  const CalendarTime now = StationCalendarNow();
  return DosTime{static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
                 static_cast<std::uint8_t>(now.second), static_cast<std::uint8_t>(now.hundredths)};
}

}  // namespace quarne
