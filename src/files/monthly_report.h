#pragma once
// The monthly report, rebuilt from the day files of a month.

#include <string>
#include <string_view>
#include <vector>

#include "station/day_texts.h"

namespace quarne {

// The report of the month the clock gives.
void BuildMonthlyReport();
struct ReportMonth {
  int month = 1;  // 1..12
  int year = 2000;
};
// The months whose reports an hour just written changes: the month of the day file
// written (`day`'s date texts), then the clock's month when they differ, so the
// last hour of a month reaches its report.
std::vector<ReportMonth> MonthsAfterWriting(const DayTexts& day);
// The reports of MonthsAfterWriting.
void BuildMonthlyReportsAfterWriting(const DayTexts& day);

// "RMOB", the two-digit month, the 3rd and 4th characters of the year, ".txt".
std::string MonthlyReportName(std::string_view month_text, std::string_view year_text);

}  // namespace quarne
