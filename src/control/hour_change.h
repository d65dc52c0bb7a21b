#pragma once
// The start of an hour and of a fresh day, as the files and the screen follow them.

#include "control/station_state.h"

namespace quarne {

// The hour start: the date texts and the banner, a new day's file and "sauve" (after
// a change of clock, the running day's files of the other clock set aside first, see
// files/clock_change.h), the raw files of the hour, CurrentHour, the chart, EchoCount
// resumed from the day file (read only when the close of the hour before did not
// just write it), and the screen's labels.
void StartHour(StationState& state);
// The hour's count so far into the day file, and every report it changes rebuilt
// (control/echo_outputs.h: each output writes what it keeps of the hour).
void WriteHourAndReports(StationState& state);
// The same at the change of hour, the hour being over: the service log notes it too.
void CloseHour(StationState& state);
// At exit: the hour's count into the day file unless the end came by 27, 45 or 16 with
// a burst line that does not write the hour at a quit (`always_write` overrides that,
// for an end asked from outside), then the monthly report.
void ExitDayFileUpdate(const StationState& state, bool always_write);
// Whether ExitDayFileUpdate writes the day file, for the files written with it.
bool ExitWritesDayFile(const StationState& state, bool always_write);
// The Reset command's day-file work: backup, a fresh file, CurrentHour;0, the chart.
void ResetDayFile(StationState& state);

}  // namespace quarne
