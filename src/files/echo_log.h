#pragma once
// The echo log: beside each day file DDMMYYYY.sta, DDMMYYYY.csv holds a header and
// one line per echo counted that day, "YYYY-MM-DD HH:MM:SS.hh,flux,dispersion,peak,
// threshold": the moment the echo's block ended, in the clock the station counts in,
// the block's mean, dispersion and highest sample, and the threshold it exceeded.
// Plain ASCII, CR LF, rewritten whole (files/safe_file_write.h) with the day file, so
// that its lines are the echoes of the hours the day file has written.
// Counted by events, three columns follow, ",start,duration,kind": the moment the
// echo began (to the hundredth), how long it lasted in seconds, and "echo", or what
// it was set aside as, "click", "aircraft" or "level" (those the hours do not count).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "files/safe_file_write.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "station/day_counts.h"

namespace quarne {

inline constexpr std::string_view EchoLogHeader = "time,flux,dispersion,peak,threshold\r\n";
inline constexpr std::string_view EventEchoLogHeader = "time,flux,dispersion,peak,threshold,start,duration,kind\r\n";

// The columns an echo counted by events adds.
struct EventColumns {
  WallClockInstant start;
  double duration_s = 0.0;
  std::string_view kind = "echo";  // a literal: "echo", "click", "aircraft", "level"
};

// What a line is made of, kept as the echo is counted and written out later.
struct EchoRecord {
  WallClockInstant at;
  std::int16_t flux = 0, dispersion = 0, peak = 0, threshold = 0;
  bool has_event_columns = false;
  EventColumns event{};
};

// `log` with the header of the event columns instead of the shorter one, when it starts
// with that; lines already there keep what they have.
void UseEventLogHeader(std::string& log);

// "DDMMYYYY.csv", and Reset's copy of it "DDMMYYYY.$$$.csv".
std::string EchoLogName(std::string_view day_stamp);
std::string EchoLogBackupName(std::string_view day_stamp);

// `echo`'s line, CR LF included, added to `log`; the time in `zone`.
void AppendEchoLine(std::string& log, const EchoRecord& echo, ClockZone zone);

// The echo lines of `log` the hours count: its non-empty lines, but for a first line
// that does not start with a digit (the header) and those of echoes set aside. A last
// line without its line end is left out.
std::size_t EchoLineCount(std::string_view log);
// `log` as the station goes on with it beside a day file counting `counts`: when it
// holds more echo lines than the day's hours count together, only the first ones
// that many, after the header (the longer one kept) and in CR LF lines, with the
// set-aside lines among them; otherwise `log` as it is. The lines past the count are
// those a stop caught between this file and the day file.
std::string SettledEchoLog(std::string_view log, const DayCounts& counts);

struct ResumedEchoLog {
  std::string text;            // the day's log as the file now holds it
  FileWriteOutcome written;    // of the rewrite, when there was one
};
// The log of `day_stamp` read back and settled beside `counts`, the file rewritten
// when settling changed it; a missing log is started as the header alone.
ResumedEchoLog ResumeEchoLog(std::string_view day_stamp, const DayCounts& counts);
// At start-up, before the day files are started: the log of the day "sauve" names,
// when there is one and its day file, settled and rewritten when that changed it.
FileWriteOutcome SettleLastDayEchoLog();
// Reset's copy of the day's log as the file holds it, and the file started afresh as
// the header alone; a missing log is begun so only when `begin_missing`.
ResumedEchoLog StartEchoLogAfresh(std::string_view day_stamp, bool begin_missing);

}  // namespace quarne
