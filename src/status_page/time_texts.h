#pragma once
// Moments and lengths of time as the page and status.json write them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quarne {

// "2026-12-22T18:40:27Z".
std::string IsoUtcText(std::int64_t seconds_since_epoch);
// "22/12/2026 18:40:27" in the station's clock: UT, or the local time by TZ.
std::string StationClockText(std::int64_t seconds_since_epoch, bool universal_time);
// "18:40:27" the same way.
std::string StationTimeOfDayText(std::int64_t seconds_since_epoch, bool universal_time);
// "2026-12-22" for the day stamp "22122026"; none for anything else.
std::optional<std::string> IsoDayOfStamp(std::string_view day_stamp);
// "3 d 04 h 05 min", "2 h 07 min", "45 s".
std::string DurationText(std::int64_t seconds);

}  // namespace quarne
