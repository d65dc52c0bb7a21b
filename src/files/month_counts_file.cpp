#include "files/month_counts_file.h"

#include <algorithm>
#include <charconv>

#include "files/day_file.h"
#include "files/number_text.h"
#include "files/text_file_reader.h"

namespace quarne {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

using DayHours = std::array<std::optional<int>, HoursPerDay>;

// The first 24 lines of a day file, read as the chart reads them.
DayHours HoursOfDayFile(std::string_view day_file, std::string_view file_name) {
  DayHours hours{};
  TextReader reader{day_file, file_name};
  for (int hour = 0; hour < HoursPerDay && !AtEndOfFile(reader); ++hour) {
    const ShortText line = ReadTextField(reader);
    hours[static_cast<std::size_t>(hour)] = WholeCount(CountTextOfLine(line, hour));
  }
  return hours;
}

}  // namespace

int DaysInMonth(int month, int year) {
  constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
}

std::optional<int> WholeCount(std::string_view count_text) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (count_text.empty() || !std::all_of(count_text.begin(), count_text.end(), is_digit)) return std::nullopt;
  int count = 0;
  const auto result = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (result.ec != std::errc{}) return std::nullopt;
  return count;
}

std::string DayFileName(int day, int month, int year) {
  return TwoDigitText(day) + TwoDigitText(month) + DecimalText(year) + ".sta";
}

MonthCounts ReadMonthCounts(int month, int year) {
  MonthCounts counts;
  counts.month = month;
  counts.year = year;
  counts.days_in_month = DaysInMonth(month, year);
  for (int day = 1; day <= counts.days_in_month; ++day) {
    const std::string name = DayFileName(day, month, year);
    if (const std::optional<std::string> bytes = LoadFileIfItOpens(name)) {
      counts.hours[static_cast<std::size_t>(day - 1)] = HoursOfDayFile(*bytes, name);
    }
  }
  return counts;
}

}  // namespace quarne
