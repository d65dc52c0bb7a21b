#include "files/monthly_report.h"

#include <optional>
#include <string>

#include "files/day_file.h"
#include "files/hour_table.h"
#include "files/number_text.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "machine/clock.h"

namespace quarne {

namespace {

constexpr int DaysInReport = 31;
constexpr int HoursPerDay = 24;

// The count text of a day-file line as a cell of (normally) four characters.
std::string Cell(std::string_view line) {
  const std::size_t separator = line.find(';');
  std::string text(separator == std::string_view::npos ? line : line.substr(separator + 1));
  if (text == "?") return std::string(MissingCell);
  switch (text.size()) {
    case 1: return " " + text + "  ";
    case 2: return " " + text + " ";
    case 3: return text + " ";
    default: return text;
  }
}

void AppendDayRow(std::string& report, int day, std::string_view month_text, std::string_view year_text) {
  const std::string day_text = TwoDigitText(day);
  const std::string day_file = day_text + std::string(month_text) + std::string(year_text) + ".sta";
  report.append(" ").append(day_text).append(CellEnd);
  const std::optional<std::string> bytes = LoadFileIfItOpens(day_file);
  if (!bytes) {
    for (int hour = 0; hour < HoursPerDay; ++hour) report.append(MissingCell).append(CellEnd);
  } else {
    TextReader reader{*bytes, day_file};
    while (!AtEndOfFile(reader)) report.append(Cell(ReadTextField(reader))).append(CellEnd);
  }
  report.append(TableLineEnd);
}

void BuildReportOf(int month, int year) {
  const std::string month_text = TwoDigitText(month);
  const std::string year_text = DecimalText(year);
  std::string report = HourTableHeading(month);
  for (int day = 1; day <= DaysInReport; ++day) AppendDayRow(report, day, month_text, year_text);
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

std::vector<ReportMonth> MonthsAfterWriting(const StationState& state) {
  const DosDate date = GetDate();
  const int month = CountOfText(state.MonthText), year = CountOfText(state.YearText);
  std::vector<ReportMonth> months;
  if (month >= 1 && month <= 12 && (month != date.month || year != date.year)) months.push_back({month, year});
  months.push_back({date.month, date.year});
  return months;
}

void BuildMonthlyReportsAfterWriting(const StationState& state) {
  for (const ReportMonth& month : MonthsAfterWriting(state)) BuildReportOf(month.month, month.year);
}

}  // namespace quarne
