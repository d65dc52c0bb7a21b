#include "control/hour_change.h"

#include <optional>
#include <utility>

#include "control/echo_logging.h"
#include "control/echo_outputs.h"
#include "control/network_report_output.h"
#include "control/snapshot_publication.h"
#include "files/clock_change.h"
#include "files/day_file.h"
#include "files/monthly_report.h"
#include "files/raw_recording.h"
#include "machine/clock.h"
#include "screen/date_banner.h"
#include "screen/hour_chart.h"
#include "screen/main_screen.h"
#include "screen/readouts.h"
#include "screen/recording_indicator.h"
#include "station/key_codes.h"

namespace quarne {

namespace {

void BringScreenUpToDate(StationState& state) {
  if (state.hour.CurrentHour == 0) RedrawMainPanels(state.settings);
  DrawReadoutLabels(state.settings);
  DrawRecordingIndicator(state.settings, state.raw, false);
  DrawTicks();
  DrawEchoCountReadout(state.settings, state.hour);
  DrawStatusLabel(state.settings);
}

// The day files of the clock the station counts in. At a change of clock since the
// last run ("horloge"), the running day's files of the other clock are set aside and
// the day starts afresh: resumed, the file's lines would be the other clock's hours.
// "horloge" is rewritten last, so that a run stopped half-way does it all again.
// The raw files of the hour before are closed first. True when the day file started afresh.
bool StartDayFilesOfTheClock(StationState& state) {
  RawHourEnd(state.raw);
  const ClockZone counting_in = CurrentClockZone();
  const ClockZone running_day_in = RecordedClockZone();
  if (counting_in == running_day_in) return ResumeOrStartDayFiles(state.day);
  SetAsideRunningDay(state.day, running_day_in);
  StartFreshDayFiles(state.day);
  RecordClockZone(counting_in);
  return true;
}

// The chart of the day's counts, and the status page told them.
void ShowDayCounts(StationState& state, const DayCounts& counts) {
  DrawHourChart(state.chart, counts);
  NoteDayCounts(counts);
}

// EchoCount becomes the day's count of CurrentHour (0 for an hour outside the day).
void ResumeHourCount(StationState& state, const DayCounts& counts) {
  const bool hour_of_the_day = state.hour.CurrentHour >= 0 && state.hour.CurrentHour < HoursPerDay;
  const int count = hour_of_the_day ? counts.hours[static_cast<std::size_t>(state.hour.CurrentHour)].count : 0;
  state.hour.EchoCount = static_cast<std::int16_t>(count);
}

// The day's counts at an hour's start, the day file read at most once: a day file just
// started holds no count, and the one the hour before's close wrote is as it wrote it.
DayCounts DayCountsAtHourStart(StationState& state, bool fresh_day_file) {
  const std::optional<DayCountsWritten> closed = std::exchange(state.hour.ClosedHourDay, std::nullopt);
  if (fresh_day_file) return DayCountsFrom(FreshDayFileContent(), state.day.DayFile);
  if (closed && closed->day_file == state.day.DayFile) return closed->counts;
  return ReadDayCounts(state.day.DayFile);
}

}  // namespace

bool ExitWritesDayFile(const StationState& state, bool always_write) {
  return always_write || !IsQuitCode(state.input.KeyCode) || WritesHourAtQuit(state.settings.BurstLine);
}

void ExitDayFileUpdate(const StationState& state, bool always_write) {
  if (ExitWritesDayFile(state, always_write)) WriteCountToDayFile(state.day, state.hour);
  BuildMonthlyReportsAfterWriting(state.day);
}

void StartHour(StationState& state) {
  const DosDate date = GetDate();
  BuildDateTexts(state.day, date);
  BuildDateBanner(state.day, state.settings, date);
  DrawDateBanner(state.day);
  const bool fresh_day_file = StartDayFilesOfTheClock(state);
  const int hour = GetTime().hour;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, hour);
  state.hour.CurrentHour = static_cast<std::int16_t>(hour);
  state.hour.ClockHour = state.hour.CurrentHour;  // the latest clock read, whoever made it
  const DayCounts counts = DayCountsAtHourStart(state, fresh_day_file);
  ShowDayCounts(state, counts);
  ResumeHourCount(state, counts);
  StartEchoLogHour(state);
  BringScreenUpToDate(state);
}

void WriteHourAndReports(StationState& state) { HandHourWrittenToOutputs(state, {.hour_ended = false}); }

void CloseHour(StationState& state) { HandHourWrittenToOutputs(state, {.hour_ended = true}); }

void ResetDayFile(StationState& state) {
  BackUpAndClearDayFile(state.day);
  ClearBarArea();
  state.hour.EchoCount = 0;
  const DayCounts counts = WriteCountToDayFile(state.day, state.hour);
  ShowDayCounts(state, counts);
  ResumeHourCount(state, counts);
}

}  // namespace quarne
