#pragma once
// The day files (one per day, 24 hour lines) and "sauve": their format in one place.
// Every output reads a day file through DayCountsFrom, so a damaged one reads alike
// everywhere; only DayFileWithCount, at the hour counted, repairs it.

#include <optional>
#include <string>
#include <string_view>

#include "station/day_counts.h"
#include "station/day_file_name.h"
#include "station/day_texts.h"
#include "station/hour_state.h"

namespace quarne {

struct DosDate;  // machine/clock.h

// The day's counts from the day file `file_name`; a missing file is run-time error 2.
DayCounts ReadDayCounts(std::string_view file_name);
// The same, from the bytes of the day file `file_name`: its first 24 lines by position,
// each known only where CountOfLine gives a count; lines past the 24th are ignored.
DayCounts DayCountsFrom(std::string_view day_file, std::string_view file_name);
// The day file of that date: "05012003.sta".
std::string DayFileName(int day, int month, int year);
// The day named by the first line of "sauve" holding `bytes`.
ShortText LastDayFrom(std::string_view bytes);
// The day file and "sauve" started anew when "sauve" names another day; true when
// they were.
bool ResumeOrStartDayFiles(const DayTexts& day);
// The day file started afresh and "sauve" naming it, whatever "sauve" named.
void StartFreshDayFiles(const DayTexts& day);
// The line of CurrentHour gets EchoCount; a short file is repaired, extra lines dropped.
// Gives the day's counts as written.
DayCounts WriteCountToDayFile(const DayTexts& day, const HourState& hour);
// What WriteCountToDayFile writes over the day file `file_name` holding `day_file`.
std::string DayFileWithCount(std::string_view day_file, std::string_view file_name, int hour, int count);
// The Reset command's backup of the day file, and the day file started afresh.
void BackUpAndClearDayFile(const DayTexts& day);
// The date texts and file names for `date` (DayStamp, DayPrefix, DayFile, ...).
void BuildDateTexts(DayTexts& day, const DosDate& date);

// A number below 10 with a "0" in front.
std::string TwoDigitText(int value);
// The 24 lines "0;?" to "23;?" of a day without counts, each with CR LF.
std::string FreshDayFileContent();

// The count of a day-file line: the text after its first ";" when that is one to four
// digits; none for anything else ("?", empty, "12a", "-3", "12345", " 12").
std::optional<int> CountOfLine(std::string_view line);
// The count a text of digits stands for; none for anything else ("?", empty, "12a", "-3", "+5").
std::optional<int> WholeCount(std::string_view count_text);
// The number a text stands for: 0 for anything but an integer ("?", empty, "12a").
int CountOfText(std::string_view count_text);

}  // namespace quarne
