#pragma once
// What the monthly report and the network's upload file share: a month's table of
// hours, its heading and its cells' marks.

#include <string>
#include <string_view>

namespace quarne {

inline constexpr std::string_view TableLineEnd = "\r\n";
inline constexpr std::string_view MissingCell = "??? ";
inline constexpr std::string_view CellEnd = "|";

// The heading: the month's lowercase abbreviation, then "| 00h| 01h| ... 23h|".
inline std::string MonthTableHeading(int month) {
  constexpr std::string_view MonthAbbreviations[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                       "jul", "aug", "sep", "oct", "nov", "dec"};
  constexpr std::string_view HourColumns =
      "| 00h| 01h| 02h| 03h| 04h| 05h| 06h| 07h| 08h| 09h| 10h| 11h| 12h| 13h| 14h| 15h| 16h| 17h| 18h| 19h|"
      " 20h| 21h| 22h| 23h|";
  std::string heading(month >= 1 && month <= 12 ? MonthAbbreviations[month - 1] : std::string_view{});
  return heading.append(HourColumns).append(TableLineEnd);
}

}  // namespace quarne
