#pragma once
// The monthly report, rebuilt from the day files of the month the clock gives.

namespace quarne {
void BuildMonthlyReport();
}
