#pragma once
// The station's reports for the network: the station record read at start, the upload
// file and the colorgramme rebuilt with the monthly reports, and their upload.

#include "station/station_record.h"
#include "station/station_state.h"

namespace quarne {

// Reads STATION.INI; a record that does not parse is one line on standard error and in
// the trace, and the station goes on as without one. True when the record asks for UT.
bool StartNetworkReports();
// True when the record read at start says echo_log = yes.
bool RecordAsksEchoLog();
// The record StartNetworkReports read; nullptr when there is none or it was refused.
const StationRecord* NetworkStationRecord();
// After the monthly reports of the hour just written: the upload file and colorgramme of
// the same months, handed to the upload when the record has an FTP account: a month's
// upload file and JPEG together, and neither when one of them could not be written.
void RebuildNetworkReports(const StationState& state);
// What the upload has to say since the last call, on standard error and in the trace.
// Never waits.
void PassOnUploadOutcomes();
// At the end: the upload under way and those waiting get a few seconds, then stop.
void FinishNetworkReports();

}  // namespace quarne
