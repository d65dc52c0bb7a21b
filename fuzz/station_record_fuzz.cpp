// STATION.INI as the station reads it at every start: outside input that ends up in
// file names, an FTP login and the upload file. Whatever the bytes, the outcome is a
// record whose values keep every rule, with one line of plain text when a line was
// refused (and then no account); and the upload file made from any such record is
// plain ASCII in CR LF lines.

#include <cmath>
#include <string>
#include <string_view>

#include "files/network_report_file.h"
#include "files/station_record_file.h"
#include "fuzz_support.h"

using namespace quarne;

namespace {

bool IsPlainText(std::string_view text) {
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

bool ClimbsOut(std::string_view folder) {
  for (std::size_t start = 0; start <= folder.size();) {
    const std::size_t end = std::min(folder.find_first_of("/\\", start), folder.size());
    if (folder.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

void CheckRecord(const StationRecord& record) {
  fuzz::Check(record.observer.empty() || IsObserverCode(record.observer));
  for (const std::string* text : {&record.country, &record.city, &record.frequency, &record.antenna, &record.azimuth,
                                  &record.elevation, &record.preamplifier, &record.receiver, &record.method,
                                  &record.remarks, &record.ftp.host, &record.ftp.user, &record.ftp.password,
                                  &record.ftp.folder}) {
    fuzz::Check(IsPlainText(*text));
  }
  if (record.longitude) fuzz::Check(std::isfinite(*record.longitude) && std::fabs(*record.longitude) <= 180);
  if (record.latitude) fuzz::Check(std::isfinite(*record.latitude) && std::fabs(*record.latitude) <= 90);
  fuzz::Check(record.ftp.port >= 1 && record.ftp.port <= 65535);
  fuzz::Check(record.ftp.host.find_first_of(" /") == std::string::npos);
  fuzz::Check(!ClimbsOut(record.ftp.folder));
  if (record.ftp.Configured()) fuzz::Check(!record.ftp.user.empty() && !record.observer.empty());
}

void CheckUploadFile(const StationRecord& record) {
  const std::string bytes = NetworkReportBytes(MonthCounts{}, record, "QUARNE 5.1");
  int lines = 0;
  for (std::size_t start = 0; start < bytes.size(); ++lines) {
    const std::size_t end = bytes.find("\r\n", start);
    fuzz::Check(end != std::string::npos);
    fuzz::Check(IsPlainText(std::string_view(bytes).substr(start, end - start)));
    start = end + 2;
  }
  fuzz::Check(lines == 32 + 17);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::RunReader({}, [&] {
    const StationRecordText text = ParseStationRecord(fuzz::BytesOf(data, size), StationRecordFileName);
    fuzz::Check(text.record.has_value());
    if (!text.error.empty()) {
      fuzz::Check(text.error.rfind("STATION.INI", 0) == 0 && IsPlainText(text.error));
      // Beside a problem, the lines that read, and never a part of an account.
      fuzz::Check(!text.record->ftp.Configured() && text.record->ftp.user.empty() &&
                  text.record->ftp.password.empty() && text.record->ftp.folder.empty());
    }
    CheckRecord(*text.record);
    CheckUploadFile(*text.record);
  });
  return 0;
}
