#pragma once
// The day file's name, DDMMYYYY.sta: built and matched here, for the files and the page alike.

#include <algorithm>
#include <string>
#include <string_view>

namespace quarne {

inline constexpr std::string_view DayFileSuffix = ".sta";

// "05012003" (DDMMYYYY) gives "05012003.sta".
inline std::string DayFileNameOf(std::string_view day_stamp) {
  return std::string(day_stamp) + std::string(DayFileSuffix);
}

// Eight digits naming a day 01..31 of a month 01..12, then ".sta".
inline bool IsDayFileName(std::string_view name) {
  if (name.size() != 12 || !name.ends_with(DayFileSuffix)) return false;
  const std::string_view stamp = name.substr(0, 8);
  const bool digits = std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
  const std::string_view day = stamp.substr(0, 2), month = stamp.substr(2, 2);
  return digits && day >= "01" && day <= "31" && month >= "01" && month <= "12";
}

}  // namespace quarne
