#include "files/monthly_report.h"

#include <optional>
#include <string>

#include "files/day_file.h"
#include "files/month_table.h"
#include "files/number_text.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "machine/clock.h"

namespace quarne {

namespace {

constexpr int DaysInReport = 31;

// An hour's count as a cell of four characters, the count centred as the network reads it.
std::string Cell(const HourCount& hour) {
  if (hour.unknown) return std::string(MissingCell);
  const std::string text = DecimalText(hour.count);
  switch (text.size()) {
    case 1: return " " + text + "  ";
    case 2: return " " + text + " ";
    case 3: return text + " ";
    default: return text;
  }
}

void AppendDayRow(std::string& report, int day, int month, int year) {
  const std::string day_file = DayFileName(day, month, year);
  report.append(" ").append(TwoDigitText(day)).append(CellEnd);
  const std::optional<std::string> bytes = LoadFileIfItOpens(day_file);
  if (!bytes) {
    for (int hour = 0; hour < HoursPerDay; ++hour) report.append(MissingCell).append(CellEnd);
  } else {
    for (const HourCount& hour : DayCountsFrom(*bytes, day_file).hours) report.append(Cell(hour)).append(CellEnd);
  }
  report.append(TableLineEnd);
}

void BuildReportOf(int month, int year) {
  const std::string month_text = TwoDigitText(month);
  const std::string year_text = DecimalText(year);
  std::string report = MonthTableHeading(month);
  for (int day = 1; day <= DaysInReport; ++day) AppendDayRow(report, day, month, year);
  ReplaceFile(MonthlyReportName(month_text, year_text), report);
}
}  // namespace

std::string MonthlyReportName(std::string_view month_text, std::string_view year_text) {
  const std::string_view year_digits = year_text.size() > 2 ? year_text.substr(2, 2) : std::string_view{};
  return "RMOB" + std::string(month_text) + std::string(year_digits) + ".txt";
}

void BuildMonthlyReport() {
  const DosDate date = GetDate();
  BuildReportOf(date.month, date.year);
}

std::vector<ReportMonth> MonthsAfterWriting(const DayTexts& day) {
  const DosDate date = GetDate();
  const int month = CountOfText(day.MonthText), year = CountOfText(day.YearText);
  std::vector<ReportMonth> months;
  if (month >= 1 && month <= 12 && (month != date.month || year != date.year)) months.push_back({month, year});
  months.push_back({date.month, date.year});
  return months;
}

void BuildMonthlyReportsAfterWriting(const DayTexts& day) {
  for (const ReportMonth& month : MonthsAfterWriting(day)) BuildReportOf(month.month, month.year);
}

}  // namespace quarne
