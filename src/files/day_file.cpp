#include "files/day_file.h"

#include <array>

#include "files/monthly_report.h"
#include "files/number_text.h"
#include "files/raw_recording.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "platform/clock.h"
#include "screen/date_banner.h"
#include "screen/hour_chart.h"
#include "screen/key_codes.h"
#include "screen/main_screen.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

constexpr int HoursPerDay = 24;
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view DayFileSuffix = ".sta";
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

ShortText ReadLastDay() {
  const std::string bytes = LoadFile(LastDayFileName);
  TextReader reader{bytes, LastDayFileName};
  return ReadTextField(reader);
}

void StartNewDay(StationState& state) {
  RawHourEnd(state);
  ReplaceFile(state.HourCountFile, FreshDayFileContent());
  ReplaceFile(LastDayFileName, state.DayStamp.str() + std::string(LineEnd));
}

void BringScreenUpToDate(StationState& state) {
  if (state.CurrentHour == 0) RedrawMainPanels(state);
  DrawReadoutLabels(state);
  DrawRecordingIndicator(state, false);
  DrawTicks();
  DrawEchoCountReadout(state);
  DrawStatusLabel(state);
}

// The 24 lines as UpdateDayFile keeps them: lines past the end, and empty ones,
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

bool EndSkipsDayFileUpdate(const StationState& state) {
  return IsQuitCode(state.KeyCode) && state.BurstSetting <= 1;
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

void BuildDateTexts(StationState& state, const DosDate& date) {
  state.DayText = TwoDigitText(date.day);
  state.MonthText = TwoDigitText(date.month);
  state.YearText = DecimalText(date.year);
  state.DayStamp = Joined(state.DayText, state.MonthText, state.YearText);
  state.HourCountFile = Joined(state.DayStamp, DayFileSuffix);
  state.BackupFile = Joined(state.DayStamp, BackupFileSuffix);
  state.ShortYearText = TwoDigitText(ShortYear(date.year));
  state.DayPrefix = Joined(state.DayText, state.MonthText, state.ShortYearText);
  state.MonthlyReport = MonthlyReportName(state.MonthText, state.YearText);
}

void StartHour(StationState& state) {
  const DosDate date = GetDate();
  BuildDateTexts(state, date);
  BuildDateBanner(state, date);
  DrawDateBanner(state);
  if (ReadLastDay() != state.DayStamp) {
    StartNewDay(state);
  } else {
    RawHourEnd(state);
  }
  const int hour = GetTime().hour;
  RawHourStart(state, hour);
  state.CurrentHour = static_cast<std::int16_t>(hour);
  state.ClockHour = state.CurrentHour;  // the latest clock read, whoever made it
  DrawHourChart(state);
  BringScreenUpToDate(state);
}

void UpdateDayFile(const StationState& state) {
  const auto lines = KeptDayLines(LoadFile(state.HourCountFile), state.HourCountFile);
  std::string file;
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    file.append(hour == state.CurrentHour ? HourLine(hour, DecimalText(state.EchoCount)) : lines[hour].str());
    file.append(LineEnd);
  }
  ReplaceFile(state.HourCountFile, file);
}

void ResetDayFile(StationState& state) {
  ReplaceFile(state.BackupFile, LineByLineCopy(LoadFile(state.HourCountFile), state.HourCountFile));
  ReplaceFile(state.HourCountFile, FreshDayFileContent());
  ClearBarArea();
  state.EchoCount = 0;
  UpdateDayFile(state);
  DrawHourChart(state);
}

void ExitDayFileUpdate(const StationState& state, bool always_write) {
  if (always_write || !EndSkipsDayFileUpdate(state)) UpdateDayFile(state);
  BuildMonthlyReport();
}

}  // namespace quarne
