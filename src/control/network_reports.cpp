#include "control/network_reports.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/colorgramme.h"
#include "files/colorgramme_files.h"
#include "files/month_counts_file.h"
#include "files/monthly_report.h"
#include "files/network_report.h"
#include "files/station_record_file.h"
#include "machine/clock.h"
#include "machine/trace.h"
#include "station/station_settings.h"
#include "uplink/report_upload.h"

namespace quarne {

namespace {

struct NetworkStation {
  std::optional<StationRecord> record;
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

bool StartNetworkReports() {
  NetworkStation& network = Network();
  StationRecordReading reading = ReadStationRecord();
  if (reading.missing) return false;
  if (!reading.record) {
    Tell(reading.error + "; the station counts without its record");
    return false;
  }
  network.record = std::move(reading.record);
  if (network.record->ftp.Configured())
    network.uploader = std::make_unique<ReportUploader>(network.record->ftp);
  return network.record->utc.value_or(false);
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
  std::vector<UploadFile> upload;
  for (const ReportMonth& month : MonthsAfterWriting(state))
    for (UploadFile& file : RebuildMonth(*network.record, month)) upload.push_back(std::move(file));
  if (network.uploader) network.uploader->Offer(std::move(upload));
}

void PassOnUploadOutcomes() {
  NetworkStation& network = Network();
  if (!network.uploader) return;
  for (const std::string& line : network.uploader->TakeReports()) {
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
