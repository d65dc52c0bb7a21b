#include "control/hour_change.h"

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

namespace quarne {

namespace {

void BringScreenUpToDate(StationState& state) {
  if (state.hour.CurrentHour == 0) RedrawMainPanels(state);
  DrawReadoutLabels(state);
  DrawRecordingIndicator(state, false);
  DrawTicks();
  DrawEchoCountReadout(state);
  DrawStatusLabel(state);
}

// The day files of the clock the station counts in. At a change of clock since the
// last run ("horloge"), the running day's files of the other clock are set aside and
// the day starts afresh: resumed, the file's lines would be the other clock's hours.
// "horloge" is rewritten last, so that a run stopped half-way does it all again.
void StartDayFilesOfTheClock(StationState& state) {
  const ClockZone counting_in = CurrentClockZone();
  const ClockZone running_day_in = RecordedClockZone();
  if (counting_in == running_day_in) {
    ResumeOrStartDayFiles(state);
    return;
  }
  SetAsideRunningDay(state, running_day_in);
  StartFreshDayFiles(state);
  RecordClockZone(counting_in);
}

}  // namespace

void ShowDayCounts(StationState& state, const DayCounts& counts) {
  DrawHourChart(state, counts);
  NoteDayCounts(counts);
}

void ResumeHourCount(StationState& state, const DayCounts& counts) {
  const bool hour_of_the_day = state.hour.CurrentHour >= 0 && state.hour.CurrentHour < HoursPerDay;
  const int count = hour_of_the_day ? counts.hours[static_cast<std::size_t>(state.hour.CurrentHour)].count : 0;
  state.hour.EchoCount = static_cast<std::int16_t>(count);
}

void StartHour(StationState& state) {
  const DosDate date = GetDate();
  BuildDateTexts(state, date);
  BuildDateBanner(state, date);
  DrawDateBanner(state);
  StartDayFilesOfTheClock(state);
  const int hour = GetTime().hour;
  RawHourStart(state, hour);
  state.hour.CurrentHour = static_cast<std::int16_t>(hour);
  state.hour.ClockHour = state.hour.CurrentHour;  // the latest clock read, whoever made it
  const DayCounts counts = ReadDayCounts(state.day.DayFile);
  ShowDayCounts(state, counts);
  ResumeHourCount(state, counts);
  StartEchoLogHour(state);
  BringScreenUpToDate(state);
}

void WriteHourAndReports(StationState& state) { HandHourWrittenToOutputs(state, {.hour_ended = false}); }

void CloseHour(StationState& state) { HandHourWrittenToOutputs(state, {.hour_ended = true}); }

void ResetDayFile(StationState& state) {
  BackUpAndClearDayFile(state);
  ClearBarArea();
  state.hour.EchoCount = 0;
  WriteCountToDayFile(state);
  const DayCounts counts = ReadDayCounts(state.day.DayFile);
  ShowDayCounts(state, counts);
  ResumeHourCount(state, counts);
}

}  // namespace quarne
