#pragma once
// The day files (one per day, 24 hour lines), "sauve" and the hour start.

#include "control/station_state.h"

namespace quarne {

void StartHour(StationState& state);
// The line of CurrentHour gets EchoCount; a short file is repaired, extra lines dropped.
void UpdateDayFile(const StationState& state);
// The Reset command's day-file work: backup, a fresh file, CurrentHour;0, the chart.
void ResetDayFile(StationState& state);
// At exit: UpdateDayFile unless the end came by 27, 45 or 16 with BurstSetting <= 1
// (`always_write` overrides that, for an end asked from outside), then the monthly report.
void ExitDayFileUpdate(const StationState& state, bool always_write);
// The date texts and file names for `date` (DayStamp, DayPrefix, HourCountFile, ...).
struct DosDate;  // platform/clock.h
void BuildDateTexts(StationState& state, const DosDate& date);

}  // namespace quarne
