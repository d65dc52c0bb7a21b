#pragma once
// The station's past days as its day files hold them, for /days.json, the day pages and
// the month's colorgramme. The day file's format is read by the reader the program
// hands over (the files layer's), never again here.

#include <array>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "station/day_counts.h"

namespace quarne {

// The counts of the day file named `file_name` holding `bytes`.
using DayFileReader = std::function<DayCounts(std::string_view bytes, std::string_view file_name)>;

struct PastDay {
  std::string date;  // "2026-12-22"
  std::string file;  // "22122026.sta"
  int total = 0;     // the hours with a count, added up
  std::array<std::optional<int>, HoursPerDay> hours{};  // none: no whole number in the file
};

// The day file `file_name` of `folder` (a station file, not a link); none when there
// is no such file.
std::optional<PastDay> ReadPastDay(const std::filesystem::path& folder, std::string_view file_name,
                                   const DayFileReader& read);
// Every day file of `folder`, newest first.
std::vector<PastDay> PastDaysIn(const std::filesystem::path& folder, const DayFileReader& read);
// /days.json: the days as a JSON array, in their order.
std::string DaysJson(const std::vector<PastDay>& days);

// The last `count` lines of the echo log beside `day_file` (DDMMYYYY.csv), oldest
// first, without its header; empty when there is none.
std::vector<std::string> LastEchoLines(const std::filesystem::path& folder, std::string_view day_file,
                                       std::size_t count);

}  // namespace quarne
