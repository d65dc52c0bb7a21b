#pragma once
// The station's reports for the network: the station record read at start, the upload
// file and the colorgramme rebuilt with the monthly reports, and their upload.

#include <string>

#include "machine/clock.h"
#include "station/short_text.h"
#include "station/station_record.h"
#include "control/station_state.h"

namespace quarne {

// What STATION.INI said at start.
struct RecordAtStart {
  bool asks_utc = false;  // utc = yes, in a record that reads whole
  std::string problem;    // why it does not read whole, one line naming the file, the line and the fix; empty: none
};
// Reads STATION.INI, keeping the lines that read. A record with a problem keeps no
// upload account and never changes the clock (TellRecordProblem).
RecordAtStart StartNetworkReports();
// The record's problem, once the clock is settled: one line on standard error and in
// the trace that says what the station does meanwhile. `zone`: the clock it counts in;
// `by_option`: --utc chose it.
void TellRecordProblem(ClockZone zone, bool by_option);
// The problem StartNetworkReports found; empty: none.
const std::string& StationRecordProblem();
// The same for the status page's snapshot, cut with "..." to what it holds.
ShortText StationRecordProblemText();
// True when the record read at start says echo_log = yes.
bool RecordAsksEchoLog();
// The lines of the record StartNetworkReports read; nullptr when there is none or
// the file could not be read at all.
const StationRecord* NetworkStationRecord();
// After the monthly reports of the hour just written: the upload file and colorgramme of
// the same months, handed to the upload when the record has an FTP account: a month's
// upload file and JPEG together, and neither when one of them could not be written. A
// record without an observer has none, as one line on standard error and in the trace
// says the first time.
void RebuildNetworkReports(const StationState& state);
// What the upload has to say since the last call, on standard error and in the trace.
// Never waits.
void PassOnUploadOutcomes();
// At the end: the upload under way and those waiting get a few seconds, then stop.
void FinishNetworkReports();

}  // namespace quarne
