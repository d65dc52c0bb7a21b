#pragma once
// The day files (one per day, 24 hour lines) and "sauve": their format in one place.

#include <string>
#include <string_view>

#include "station/day_counts.h"
#include "station/station_state.h"

namespace quarne {

struct DosDate;  // machine/clock.h

// The day's counts from the day file `file_name`; a missing file is run-time error 2.
DayCounts ReadDayCounts(std::string_view file_name);
// The same, from the bytes of the day file `file_name`.
DayCounts DayCountsFrom(std::string_view day_file, std::string_view file_name);
// The day named by the first line of "sauve" holding `bytes`.
ShortText LastDayFrom(std::string_view bytes);
// The day file and "sauve" started anew when "sauve" names another day; the raw
// files of the hour before closed.
void StartDayFiles(StationState& state);
// The day file started afresh and "sauve" naming it, whatever "sauve" named; the raw
// files of the hour before closed.
void StartNewDayFiles(StationState& state);
// The line of CurrentHour gets EchoCount; a short file is repaired, extra lines dropped.
void UpdateDayFile(const StationState& state);
// What UpdateDayFile writes over the day file `file_name` holding `day_file`.
std::string UpdatedDayFile(std::string_view day_file, std::string_view file_name, int hour, int count);
// The Reset command's backup of the day file, and the day file started afresh.
void BackUpAndClearDayFile(const StationState& state);
// At exit: UpdateDayFile unless the end came by 27, 45 or 16 with BurstSetting <= 1
// (`always_write` overrides that, for an end asked from outside), then the monthly report.
void ExitDayFileUpdate(const StationState& state, bool always_write);
// Whether ExitDayFileUpdate writes the day file, for the files written with it.
bool ExitWritesDayFile(const StationState& state, bool always_write);
// The date texts and file names for `date` (DayStamp, DayPrefix, HourCountFile, ...).
void BuildDateTexts(StationState& state, const DosDate& date);

// A number below 10 with a "0" in front.
std::string TwoDigitText(int value);
// The 24 lines "0;?" to "23;?" of a day without counts, each with CR LF.
std::string FreshDayFileContent();

// The count text of day-file line `line_index`: at most 4 characters after the
// hour and its ";".
std::string_view CountTextOfLine(std::string_view line, int line_index);
// The count a count text stands for: 0 for anything but an integer ("?", empty, "12a").
int CountOfText(std::string_view count_text);

}  // namespace quarne
