#pragma once
// The monthly report, rebuilt from the day files of the month the clock gives.

#include <string>
#include <string_view>

namespace quarne {

void BuildMonthlyReport();

// "RMOB", the two-digit month, the 3rd and 4th characters of the year, ".txt".
std::string MonthlyReportName(std::string_view month_text, std::string_view year_text);

}  // namespace quarne
