#pragma once
// A month's counts, gathered from its day files DDMMYYYY.sta in the current folder.

#include <optional>
#include <string>
#include <string_view>

#include "station/month_counts.h"

namespace quarne {

// 28 to 31 by the Gregorian calendar; 0 for a month outside 1..12.
int DaysInMonth(int month, int year);

// The count of an hour whose count text (as CountTextOfLine gives it) is digits only;
// none for anything else ("?", empty, "12a", "-3", "+5").
std::optional<int> WholeCount(std::string_view count_text);

// The name of the day file of that date: "05012003.sta".
std::string DayFileName(int day, int month, int year);

// The counts of `month` (1..12) of `year` from the day files of its days; a day
// without a file, and every day past the month's end, gives no counts. A day file
// that exists but cannot be read stops the program like any day file.
MonthCounts ReadMonthCounts(int month, int year);

}  // namespace quarne
