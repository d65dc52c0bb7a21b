#pragma once
// The echo log (files/echo_log.h) as the run keeps it. Off unless STATION.INI's
// echo_log or --echo-log turns it on. The running hour's echoes are held in memory
// and the day's file rewritten with them whenever the day file is written, just
// before it, so that a stop loses the same hour from both; at the next start the
// log is cut back to what the day file counts, should a stop have come between the two.
// A log that cannot be written (a full disk) keeps its lines in memory and is written
// at the next hour written, and at the end: the running day's, and those of up to a
// week of earlier days; an eighth is dropped, and said so.

#include "station/block_result.h"
#include "control/station_state.h"

namespace quarne {

// At start-up, before the day files are read: the log on or off for the run, and
// the last running day's log no longer than its day file counts.
void StartEchoLog(bool on);
bool EchoLogOn();

// At the hour start, once EchoCount is resumed from the day file: the echoes not
// written go as the count did, and a new day's log is opened (read back, or begun).
void StartEchoLogHour(const StationState& state);
// The echo just counted: its record added to the running hour's, nothing written.
void LogEcho(const StationState& state);
// An echo of the event rule, counted or set aside, of the block `result` just ended:
// its record with when it began, how long it lasted and what it was.
void LogEventEcho(const StationState& state, const BlockResult& result, const BlockEcho& echo);
// The logs held back written first, then the day's with the running hour's echoes;
// goes before WriteCountToDayFile.
void WriteEchoLog(const StationState& state);
// At exit: the logs held back, and the day's, with the running hour's echoes when the
// day file is written (ExitWritesDayFile); what still cannot be written is said lost.
void WriteEchoLogAtExit(const StationState& state, bool always_write);
// The Reset command: the day's log copied to DDMMYYYY.$$$.csv and started afresh,
// the running hour's echoes dropped; goes before the day file's reset.
void ResetEchoLog(const StationState& state);

}  // namespace quarne
