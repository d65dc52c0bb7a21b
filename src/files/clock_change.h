#pragma once
// A change of clock (local time to UT or back) at a restart: "horloge", beside
// "sauve", names the clock the running day's file follows, and the day files of the
// other clock are set aside under names of their own, so that no day file mixes two
// clocks and none is started afresh over a day already counted.

#include <optional>
#include <string>
#include <string_view>

#include "machine/clock.h"
#include "station/day_texts.h"

namespace quarne {

// One line, "UT" or "local", with CR LF. A missing file means local: a station from
// before the setting, or one that has always counted in local time, never has one.
constexpr const char* ClockFileName = "horloge";

// The clock "horloge" holding `bytes` names: UT for a first line "UT" (in any case,
// blanks around it left out), local for anything else.
ClockZone ClockZoneFrom(std::string_view bytes);
// The clock of the running day: that of "horloge", local when there is none.
ClockZone RecordedClockZone();
// The bytes of "horloge" for `zone`.
std::string ClockFileContent(ClockZone zone);
// "horloge" rewritten (safely, files/safe_file_write.h) to name `zone`.
void RecordClockZone(ClockZone zone);

// The suffix of a day file set aside as written in `zone`: ".local" or ".ut".
std::string_view SetAsideSuffix(ClockZone zone);
// The day file of `day_stamp` (DDMMYYYY.sta) renamed, never over another file, to
// "DDMMYYYY.local" or "DDMMYYYY.ut" after the clock `written_in`, or when that name
// is taken to the first free of "DDMMYYYY-2.local", "DDMMYYYY-3.local", ...
// Left where it is: a missing file, a stamp that is no DDMMYYYY, and a file that
// holds nothing (the 24 "H;?" lines of a day just started). The day's echo log
// (DDMMYYYY.csv) goes with it, to the new name followed by ".csv"; a name whose
// ".csv" is taken is passed over. Gives the new name. A rename that fails stops the
// program with the run-time error of its cause.
std::optional<std::string> SetAsideDayFile(std::string_view day_stamp, ClockZone written_in);
// At a change of clock: the day file "sauve" names and today's (day.DayStamp, in
// the new clock), each set aside as written in `previous`.
void SetAsideRunningDay(const DayTexts& day, ClockZone previous);

}  // namespace quarne
