#include "status_page/time_texts.h"

#include <algorithm>
#include <cstdio>

#include "machine/clock.h"

namespace quarne {

namespace {

CalendarTime CalendarOf(std::int64_t seconds, bool universal_time) {
  return CalendarAt(WallClockInstant{seconds, 0}, universal_time ? ClockZone::Universal : ClockZone::Local);
}

}  // namespace

std::string IsoUtcText(std::int64_t seconds_since_epoch) {
  const CalendarTime t = CalendarOf(seconds_since_epoch, true);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return text;
}

std::string StationClockText(std::int64_t seconds_since_epoch, bool universal_time) {
  const CalendarTime t = CalendarOf(seconds_since_epoch, universal_time);
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", t.day, t.month, t.year, t.hour, t.minute,
                t.second);
  return text;
}

std::string StationTimeOfDayText(std::int64_t seconds_since_epoch, bool universal_time) {
  const CalendarTime t = CalendarOf(seconds_since_epoch, universal_time);
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t.hour, t.minute, t.second);
  return text;
}

std::optional<std::string> IsoDayOfStamp(std::string_view day_stamp) {
  const bool digits = day_stamp.size() == 8 &&
                      std::all_of(day_stamp.begin(), day_stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (!digits) return std::nullopt;
  return std::string(day_stamp.substr(4, 4)) + "-" + std::string(day_stamp.substr(2, 2)) + "-" +
         std::string(day_stamp.substr(0, 2));
}

std::string DurationText(std::int64_t seconds) {
  seconds = std::max<std::int64_t>(seconds, 0);
  const long long days = seconds / 86400, hours = seconds / 3600 % 24, minutes = seconds / 60 % 60;
  char text[48];
  if (days > 0)
    std::snprintf(text, sizeof text, "%lld d %02lld h %02lld min", days, hours, minutes);
  else if (hours > 0)
    std::snprintf(text, sizeof text, "%lld h %02lld min", hours, minutes);
  else if (minutes > 0)
    std::snprintf(text, sizeof text, "%lld min %02lld s", minutes, static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%lld s", static_cast<long long>(seconds));
  return text;
}

}  // namespace quarne
