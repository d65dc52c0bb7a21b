#pragma once
// The monthly report, rebuilt from the day files of a month.

#include <string>
#include <string_view>

#include "station/station_state.h"

namespace quarne {

// The report of the month the clock gives.
void BuildMonthlyReport();
// The report of the month of the day file just written (the state's date texts), and
// the clock's month's too when the hour written was the last of a month.
void BuildMonthlyReportsAfterWriting(const StationState& state);

// "RMOB", the two-digit month, the 3rd and 4th characters of the year, ".txt".
std::string MonthlyReportName(std::string_view month_text, std::string_view year_text);

}  // namespace quarne
