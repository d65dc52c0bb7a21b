#pragma once
// A month's counts, gathered from its day files DDMMYYYY.sta in the current folder.

#include <optional>
#include <string>
#include <string_view>

#include "station/month_counts.h"

namespace quarne {

// 28 to 31 by the Gregorian calendar; 0 for a month outside 1..12.
int DaysInMonth(int month, int year);

// The counts of `month` (1..12) of `year` from the day files of its days, each read
// by DayCountsFrom (files/day_file.h), which also names them; a day
// without a file, and every day past the month's end, gives no counts. A day file
// that exists but cannot be read stops the program like any day file.
MonthCounts ReadMonthCounts(int month, int year);

}  // namespace quarne
