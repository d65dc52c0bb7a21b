#pragma once
// The day files (one per day, 24 hour lines), "sauve" and the hour start.

#include <string>

#include "control/station_state.h"

namespace quarne {

struct DosDate;  // platform/clock.h

// The hour start: the date texts and the banner, a new day's file and "sauve", the
// raw files of the hour, CurrentHour, the chart (which resumes EchoCount) and the
// screen's labels.
void StartHour(StationState& state);
// The line of CurrentHour gets EchoCount; a short file is repaired, extra lines dropped.
void UpdateDayFile(const StationState& state);
// The Reset command's day-file work: backup, a fresh file, CurrentHour;0, the chart.
void ResetDayFile(StationState& state);
// At exit: UpdateDayFile unless the end came by 27, 45 or 16 with BurstSetting <= 1
// (`always_write` overrides that, for an end asked from outside), then the monthly report.
void ExitDayFileUpdate(const StationState& state, bool always_write);
// The date texts and file names for `date` (DayStamp, DayPrefix, HourCountFile, ...).
void BuildDateTexts(StationState& state, const DosDate& date);

// A number below 10 with a "0" in front.
std::string TwoDigitText(int value);
// The 24 lines "0;?" to "23;?" of a day without counts, each with CR LF.
std::string FreshDayFileContent();

}  // namespace quarne
