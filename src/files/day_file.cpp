#include "files/day_file.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "files/number_text.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "files/monthly_report.h"
#include "machine/clock.h"

namespace quarne {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::size_t LongestCount = 4;  // a count of the day file fits a report's cell
constexpr std::string_view BackupFileSuffix = ".$$$";
constexpr std::string_view NoCount = "?";

std::string HourLine(int hour, std::string_view count) {
  return DecimalText(hour) + ";" + std::string(count);
}

int ShortYear(int year) { return year < 2000 ? year - 1900 : year - 2000; }

ShortText Joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  ShortText text(a);
  text.Append(b);
  text.Append(c);
  return text;
}

ShortText ReadLastDay() { return LastDayFrom(LoadFile(LastDayFileName)); }

// The 24 lines as WriteCountToDayFile keeps them: lines past the end, and empty ones,
// become "k;?"; lines after the 24th are left out.
std::array<ShortText, HoursPerDay> KeptDayLines(std::string_view day_file, std::string_view name) {
  std::array<ShortText, HoursPerDay> lines;
  TextReader reader{day_file, name};
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    lines[hour] = ReadTextField(reader);
    if (lines[hour].empty()) lines[hour] = HourLine(hour, NoCount);
  }
  return lines;
}

std::string LineByLineCopy(std::string_view file, std::string_view name) {
  std::string copy;
  TextReader reader{file, name};
  while (!AtEndOfFile(reader)) {
    copy.append(ReadTextField(reader));
    copy.append(LineEnd);
  }
  return copy;
}

}  // namespace

std::string TwoDigitText(int value) { return value < 10 ? "0" + DecimalText(value) : DecimalText(value); }

std::string FreshDayFileContent() {
  std::string file;
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    file.append(HourLine(hour, NoCount));
    file.append(LineEnd);
  }
  return file;
}

void BuildDateTexts(DayTexts& day, const DosDate& date) {
  day.DayText = TwoDigitText(date.day);
  day.MonthText = TwoDigitText(date.month);
  day.YearText = DecimalText(date.year);
  day.DayStamp = Joined(day.DayText, day.MonthText, day.YearText);
  day.DayFile = DayFileNameOf(day.DayStamp.view());
  day.BackupFile = Joined(day.DayStamp, BackupFileSuffix);
  day.ShortYearText = TwoDigitText(ShortYear(date.year));
  day.DayPrefix = Joined(day.DayText, day.MonthText, day.ShortYearText);
  day.MonthlyReport = MonthlyReportName(day.MonthText, day.YearText);
}

bool ResumeOrStartDayFiles(const DayTexts& day) {
  if (ReadLastDay() == day.DayStamp) return false;
  StartFreshDayFiles(day);
  return true;
}

void StartFreshDayFiles(const DayTexts& day) {
  ReplaceFile(day.DayFile, FreshDayFileContent());
  ReplaceFile(LastDayFileName, day.DayStamp.str() + std::string(LineEnd));
}

ShortText LastDayFrom(std::string_view bytes) {
  TextReader reader{bytes, LastDayFileName};
  return ReadTextField(reader);
}

DayCounts ReadDayCounts(std::string_view file_name) { return DayCountsFrom(LoadFile(file_name), file_name); }

DayCounts DayCountsFrom(std::string_view day_file, std::string_view file_name) {
  DayCounts counts;
  TextReader reader{day_file, file_name};
  for (HourCount& hour : counts.hours) {
    const std::optional<int> count = CountOfLine(ReadTextField(reader).view());
    hour = {count.value_or(0), !count};
    counts.highest = std::max(counts.highest, hour.count);
  }
  return counts;
}

std::string DayFileName(int day, int month, int year) {
  return DayFileNameOf(TwoDigitText(day) + TwoDigitText(month) + DecimalText(year));
}

std::optional<int> CountOfLine(std::string_view line) {
  const std::size_t separator = line.find(';');
  if (separator == std::string_view::npos) return std::nullopt;
  const std::string_view text = line.substr(separator + 1);
  if (text.size() > LongestCount) return std::nullopt;
  return WholeCount(text);
}

std::optional<int> WholeCount(std::string_view count_text) {
  const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
  if (count_text.empty() || !std::all_of(count_text.begin(), count_text.end(), is_digit)) return std::nullopt;
  int count = 0;
  const auto result = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (result.ec != std::errc{}) return std::nullopt;
  return count;
}

int CountOfText(std::string_view count_text) {
  // from_chars takes no "+", so a leading one is passed over here.
  if (!count_text.empty() && count_text[0] == '+') {
    count_text.remove_prefix(1);
    if (count_text.empty() || count_text[0] == '+' || count_text[0] == '-') return 0;
  }
  int count = 0;
  const auto result = std::from_chars(count_text.data(), count_text.data() + count_text.size(), count);
  if (result.ec != std::errc{} || result.ptr != count_text.data() + count_text.size()) return 0;
  return count;
}

DayCounts WriteCountToDayFile(const DayTexts& day, const HourState& hour) {
  const std::string written = DayFileWithCount(LoadFile(day.DayFile), day.DayFile, hour.CurrentHour, hour.EchoCount);
  ReplaceFile(day.DayFile, written);
  return DayCountsFrom(written, day.DayFile);
}

std::string DayFileWithCount(std::string_view day_file, std::string_view file_name, int hour, int count) {
  const auto lines = KeptDayLines(day_file, file_name);
  std::string file;
  for (int line = 0; line < HoursPerDay; ++line) {
    file.append(line == hour ? HourLine(line, DecimalText(count)) : lines[line].str());
    file.append(LineEnd);
  }
  return file;
}

void BackUpAndClearDayFile(const DayTexts& day) {
  ReplaceFile(day.BackupFile, LineByLineCopy(LoadFile(day.DayFile), day.DayFile));
  ReplaceFile(day.DayFile, FreshDayFileContent());
}

}  // namespace quarne
