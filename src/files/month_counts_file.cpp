#include "files/month_counts_file.h"

#include <algorithm>

#include "files/day_file.h"
#include "files/number_text.h"
#include "files/text_file_reader.h"

namespace quarne {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

using DayHours = std::array<std::optional<int>, HoursPerDay>;

DayHours HoursOfDayFile(std::string_view day_file, std::string_view file_name) {
  DayHours hours{};
  const DayCounts counts = DayCountsFrom(day_file, file_name);
  for (std::size_t hour = 0; hour < hours.size(); ++hour) {
    hours[hour] = counts.hours[hour].known();
  }
  return hours;
}

}  // namespace

int DaysInMonth(int month, int year) {
  constexpr int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : Days[month - 1];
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
