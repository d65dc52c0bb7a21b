#include "control/network_report_output.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/snapshot_publication.h"
#include "files/clock_change.h"
#include "files/colorgramme.h"
#include "files/colorgramme_files.h"
#include "files/month_counts_file.h"
#include "files/monthly_report.h"
#include "files/network_report_file.h"
#include "files/station_record_file.h"
#include "machine/clock.h"
#include "machine/trace.h"
#include "station/station_settings.h"
#include "uplink/report_uploader.h"

namespace quarne {

namespace {

struct NetworkStation {
  std::optional<StationRecord> record;
  std::string problem;
  bool observer_missing_told = false;
  std::unique_ptr<ReportUploader> uploader;
};

NetworkStation& Network() {
  static NetworkStation network;
  return network;
}

void Tell(const std::string& line) {
  std::fprintf(stderr, "quarne: %s\n", line.c_str());
  TraceEvent(line);
}

// A file sent every hour is no news for the observer; only the trace keeps it.
bool IsNews(const std::string& upload_outcome) { return upload_outcome.find(" sent to ") == std::string::npos; }

// The day the histogram shows: today in the clock's month, the last day in an earlier one.
int DayShownOf(const MonthCounts& counts) {
  const DosDate today = GetDate();
  return today.month == counts.month && today.year == counts.year ? today.day : counts.days_in_month;
}

// The month's upload file and JPEG, offered only as a pair the station has written:
// one without the other would show the server a table and a picture that disagree.
std::vector<UploadFile> RebuildMonth(const StationRecord& record, const ReportMonth& month) {
  const MonthCounts counts = ReadMonthCounts(month.month, month.year);
  const std::optional<NetworkReportFile> report = WriteNetworkReport(counts, record, SoftwareName);
  const ColorgrammeFiles images =
      WriteColorgrammeFiles(RenderColorgramme(counts, record, DayShownOf(counts)), record.observer,
                            month.month, month.year);
  for (const FileWriteOutcome* outcome : {&images.png, &images.jpeg})
    if (!outcome->written) Tell("colorgramme not written: " + outcome->message);
  if (!report) return {};
  if (!images.jpeg.written) {
    Tell("upload of " + report->name + " and " + images.jpeg_name + " held back: " + images.jpeg_name +
         " not written; the server keeps the month's last pair");
    return {};
  }
  return {{report->name, report->bytes}, {images.jpeg_name, images.jpeg_bytes}};
}

}  // namespace

RecordAtStart StartNetworkReports() {
  NetworkStation& network = Network();
  StationRecordReading reading = ReadStationRecord();
  if (reading.missing) return {};
  network.record = std::move(reading.record);
  network.problem = std::move(reading.error);
  if (!network.problem.empty()) return {false, network.problem};
  if (network.record->ftp.Configured())
    network.uploader = std::make_unique<ReportUploader>(network.record->ftp);
  return {network.record->utc.value_or(false), {}};
}

void TellRecordProblem(ClockZone zone, bool by_option) {
  const std::string& problem = Network().problem;
  if (problem.empty()) return;
  const std::string clock = by_option                     ? "counts in UT, as --utc says,"
                            : zone == ClockZone::Universal ? "keeps counting in UT, as " + std::string(ClockFileName) + " says,"
                                                           : "keeps counting in local time";
  Tell(problem + "; until " + std::string(StationRecordFileName) + " is mended the station " + clock +
       " and uploads nothing");
}

const std::string& StationRecordProblem() { return Network().problem; }

ShortText StationRecordProblemText() {
  const std::string& problem = Network().problem;
  if (problem.size() <= ShortText::Capacity) return ShortText(problem);
  constexpr std::string_view Cut = "...";
  ShortText text(std::string_view(problem).substr(0, ShortText::Capacity - Cut.size()));
  text.Append(Cut);
  return text;
}

bool RecordAsksEchoLog() {
  const NetworkStation& network = Network();
  return network.record && network.record->echo_log.value_or(false);
}

const StationRecord* NetworkStationRecord() {
  const auto& record = Network().record;
  return record ? &*record : nullptr;
}

void RebuildNetworkReports(const StationState& state) {
  NetworkStation& network = Network();
  if (!network.record) return;
  // The files are named after the observer: without one there are none to write.
  if (network.record->observer.empty()) {
    if (!network.observer_missing_told)
      Tell(std::string(StationRecordFileName) +
           " names no observer, so the files for the network are not written (add observer = CODE, the station's "
           "code at the network)");
    network.observer_missing_told = true;
    return;
  }
  std::vector<UploadFile> upload;
  for (const ReportMonth& month : MonthsAfterWriting(state.day))
    for (UploadFile& file : RebuildMonth(*network.record, month)) upload.push_back(std::move(file));
  if (network.uploader) network.uploader->Offer(std::move(upload));
}

void PassOnUploadOutcomes() {
  NetworkStation& network = Network();
  if (!network.uploader) return;
  for (const std::string& line : network.uploader->TakeReports()) {
    NoteUploadOutcome(line, !IsNews(line));
    if (IsNews(line))
      Tell(line);
    else
      TraceEvent(line);
  }
}

void FinishNetworkReports() {
  NetworkStation& network = Network();
  if (!network.uploader) return;
  network.uploader->Finish();
  PassOnUploadOutcomes();
}

}  // namespace quarne
