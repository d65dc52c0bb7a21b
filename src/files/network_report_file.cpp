#include "files/network_report_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "files/day_file.h"
#include "files/month_table.h"
#include "files/number_text.h"
#include "files/safe_file_write.h"
#include "files/station_record_file.h"

namespace quarne {

namespace {

constexpr int HighestCell = 9999;
constexpr long SecondsPerDegree = 3600;
constexpr double MostDegrees = 360;

std::string Cell(const std::optional<int>& count) {
  if (!count || *count < 0) return std::string(MissingCell);
  char cell[8];
  std::snprintf(cell, sizeof cell, "%03d", std::min(*count, HighestCell));
  return std::string(cell).append(4 - std::string_view(cell).size(), ' ');
}

void AppendTable(std::string& file, const MonthCounts& counts) {
  file.append(MonthTableHeading(counts.month));
  for (int day = 1; day <= DaysInMonthTable; ++day) {
    file.append(" ").append(TwoDigitText(day)).append(CellEnd);
    const auto& hours = counts.hours[static_cast<std::size_t>(day - 1)];
    for (const std::optional<int>& count : hours) {
      file.append(day <= counts.days_in_month ? Cell(count) : std::string(MissingCell)).append(CellEnd);
    }
    file.append(TableLineEnd);
  }
}

std::string PlainAscii(std::string_view text) {
  std::string plain(text);
  std::replace_if(plain.begin(), plain.end(), [](char c) { return c < 0x20 || c > 0x7E; }, '?');
  return plain;
}

// A coordinate the record cannot hold (the reader keeps them in range) is left out too.
bool IsAngle(const std::optional<double>& degrees) {
  return degrees && std::isfinite(*degrees) && std::fabs(*degrees) <= MostDegrees;
}
std::string CoordinateText(const std::optional<double>& degrees, char positive, char negative) {
  return IsAngle(degrees) ? DegreesMinutesSeconds(*degrees, positive, negative) : std::string{};
}
std::string GmapText(const std::optional<double>& degrees) {
  return IsAngle(degrees) ? DecimalDegrees(*degrees) : std::string{};
}

void AppendFooterLine(std::string& file, std::string_view label, std::string_view value) {
  file.append(label).append(PlainAscii(value)).append(TableLineEnd);
}

void AppendFooter(std::string& file, const StationRecord& record, std::string_view software) {
  AppendFooterLine(file, "[Observer]", record.observer);
  AppendFooterLine(file, "[Country]", record.country);
  AppendFooterLine(file, "[City]", record.city);
  AppendFooterLine(file, "[Longitude]", CoordinateText(record.longitude, 'E', 'W'));
  AppendFooterLine(file, "[Latitude ]", CoordinateText(record.latitude, 'N', 'S'));
  AppendFooterLine(file, "[Longitude GMAP]", GmapText(record.longitude));
  AppendFooterLine(file, "[Latitude GMAP]", GmapText(record.latitude));
  AppendFooterLine(file, "[Frequencies]", record.frequency);
  AppendFooterLine(file, "[Antenna]", record.antenna);
  AppendFooterLine(file, "[Azimut Antenna]", record.azimuth);
  AppendFooterLine(file, "[Elevation Antenna]", record.elevation);
  AppendFooterLine(file, "[Pre-Amplifier]", record.preamplifier);
  AppendFooterLine(file, "[Receiver]", record.receiver);
  AppendFooterLine(file, "[Observing Method]", record.method);
  AppendFooterLine(file, "[Remarks]", record.remarks);
  AppendFooterLine(file, "[Soft FTP]", software);
  AppendFooterLine(file, "[E]", "");
}

}  // namespace

std::string NetworkReportName(std::string_view observer, int month, int year) {
  return std::string(observer) + "_" + TwoDigitText(month) + DecimalText(year) + "rmob.TXT";
}

std::string NetworkReportBytes(const MonthCounts& counts, const StationRecord& record, std::string_view software) {
  std::string file;
  AppendTable(file, counts);
  AppendFooter(file, record, software);
  return file;
}

std::optional<NetworkReportFile> WriteNetworkReport(const MonthCounts& counts, const StationRecord& record,
                                                    std::string_view software) {
  if (!IsObserverCode(record.observer)) return std::nullopt;
  NetworkReportFile report{NetworkReportName(record.observer, counts.month, counts.year),
                           NetworkReportBytes(counts, record, software)};
  ReplaceFile(report.name, report.bytes);
  return report;
}

std::string DegreesMinutesSeconds(double degrees, char positive, char negative) {
  // Rounded once, as whole seconds, so that 59.6 s carries into the minute and the degree.
  const long seconds = std::lround(std::fabs(degrees) * SecondsPerDegree);
  const char hemisphere = degrees < 0 && seconds > 0 ? negative : positive;
  char text[32];
  std::snprintf(text, sizeof text, "%03ldd%02ld%02ld %c", seconds / SecondsPerDegree, seconds % SecondsPerDegree / 60,
                seconds % 60, hemisphere);
  return text;
}

std::string DecimalDegrees(double degrees) {
  const double rounded = std::round(degrees * 1e4) / 1e4;
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", rounded == 0 ? 0.0 : rounded);
  return text;
}

}  // namespace quarne
