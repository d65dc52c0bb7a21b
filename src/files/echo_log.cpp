#include "files/echo_log.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "files/day_file.h"
#include "files/text_file_reader.h"
#include "station/day_file_name.h"
#include "station/day_texts.h"

namespace quarne {

namespace {

constexpr std::string_view LogSuffix = ".csv";
constexpr std::string_view BackupSuffix = ".$$$.csv";
constexpr std::string_view LineEnd = "\r\n";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsDayStamp(std::string_view stamp) { return stamp.size() == 8 && std::all_of(stamp.begin(), stamp.end(), IsDigit); }

// Each echo line of `log` in turn, without its line end and any stray CR, to
// `take`; false from `take` stops the walk.
template <typename Take>
void ForEachEchoLine(std::string_view log, Take take) {
  bool first = true;
  std::string line;
  for (std::size_t start = 0; start < log.size();) {
    const std::size_t end = log.find('\n', start);
    if (end == std::string_view::npos) return;  // cut short: no line
    line.assign(log.substr(start, end - start));
    start = end + 1;
    std::erase(line, '\r');
    const bool header = first && !(!line.empty() && IsDigit(line.front()));
    first = false;
    if (line.empty() || header) continue;
    if (!take(std::string_view(line))) return;
  }
}

// A line of an echo counted by events but set aside: not in the hour's count.
bool SetAside(std::string_view line) {
  const std::size_t comma = line.rfind(',');
  if (comma == std::string_view::npos) return false;
  const std::string_view kind = line.substr(comma + 1);
  return kind == "click" || kind == "aircraft" || kind == "level";
}

std::string_view HeaderOf(std::string_view log) {
  return log.starts_with(EventEchoLogHeader) ? EventEchoLogHeader : EchoLogHeader;
}

std::size_t CountedEchoes(const DayCounts& counts) {
  std::size_t echoes = 0;
  for (const HourCount& hour : counts.hours) echoes += static_cast<std::size_t>(std::max(hour.count, 0));
  return echoes;
}

const FileWriteOutcome Written{true, 0, {}};

}  // namespace

std::string EchoLogName(std::string_view day_stamp) { return std::string(day_stamp) + std::string(LogSuffix); }

std::string EchoLogBackupName(std::string_view day_stamp) {
  return std::string(day_stamp) + std::string(BackupSuffix);
}

void AppendEchoLine(std::string& log, const EchoRecord& echo, ClockZone zone) {
  const CalendarTime t = CalendarAt(echo.at, zone);
  char line[96];
  const int length = std::snprintf(line, sizeof line, "%04d-%02d-%02d %02d:%02d:%02d.%02d,%d,%d,%d,%d\r\n", t.year,
                                   t.month, t.day, t.hour, t.minute, t.second, t.hundredths, echo.flux,
                                   echo.dispersion, echo.peak, echo.threshold);
  std::size_t kept = static_cast<std::size_t>(std::clamp(length, 0, static_cast<int>(sizeof line) - 1));
  if (!echo.has_event_columns) {
    log.append(line, kept);
    return;
  }
  log.append(line, kept - LineEnd.size());
  const CalendarTime s = CalendarAt(echo.event.start, zone);
  const int more = std::snprintf(line, sizeof line, ",%04d-%02d-%02d %02d:%02d:%02d.%02d,%.2f,%.*s\r\n", s.year,
                                 s.month, s.day, s.hour, s.minute, s.second, s.hundredths, echo.event.duration_s,
                                 static_cast<int>(echo.event.kind.size()), echo.event.kind.data());
  log.append(line, static_cast<std::size_t>(std::clamp(more, 0, static_cast<int>(sizeof line) - 1)));
}

void UseEventLogHeader(std::string& log) {
  if (log.starts_with(EchoLogHeader)) log.replace(0, EchoLogHeader.size(), EventEchoLogHeader);
}

std::size_t EchoLineCount(std::string_view log) {
  std::size_t lines = 0;
  ForEachEchoLine(log, [&](std::string_view line) {
    if (!SetAside(line)) ++lines;
    return true;
  });
  return lines;
}

std::string SettledEchoLog(std::string_view log, const DayCounts& counts) {
  const std::size_t most = CountedEchoes(counts);
  std::string settled(HeaderOf(log));
  std::size_t kept = 0;
  ForEachEchoLine(log, [&](std::string_view line) {
    const bool counted = !SetAside(line);
    if (counted && kept == most) return false;
    settled.append(line);
    settled.append(LineEnd);
    if (counted) ++kept;
    return true;
  });
  return settled;
}

ResumedEchoLog ResumeEchoLog(std::string_view day_stamp, const DayCounts& counts) {
  const std::string name = EchoLogName(day_stamp);
  const std::optional<std::string> bytes = LoadFileIfItOpens(name);
  ResumedEchoLog log{SettledEchoLog(bytes.value_or(""), counts), Written};
  if (!bytes || *bytes != log.text) log.written = ReplaceFileReporting(name, log.text);
  return log;
}

FileWriteOutcome SettleLastDayEchoLog() {
  const std::optional<std::string> sauve = LoadFileIfItOpens(LastDayFileName);
  if (!sauve) return Written;
  const ShortText day = LastDayFrom(*sauve);
  if (!IsDayStamp(day.view())) return Written;
  const std::string day_file_name = DayFileNameOf(day.view());
  const std::optional<std::string> day_file = LoadFileIfItOpens(day_file_name);
  const std::optional<std::string> log = LoadFileIfItOpens(EchoLogName(day.view()));
  if (!day_file || !log) return Written;
  const DayCounts counts = DayCountsFrom(*day_file, day_file_name);
  // Only lines no hour counts are a reason to touch a file the station may not be keeping now.
  if (EchoLineCount(*log) <= CountedEchoes(counts)) return Written;
  return ReplaceFileReporting(EchoLogName(day.view()), SettledEchoLog(*log, counts));
}

ResumedEchoLog StartEchoLogAfresh(std::string_view day_stamp, bool begin_missing) {
  const std::string name = EchoLogName(day_stamp);
  const std::optional<std::string> bytes = LoadFileIfItOpens(name);
  if (!bytes && !begin_missing) return {std::string(EchoLogHeader), Written};
  const FileWriteOutcome backup = bytes ? ReplaceFileReporting(EchoLogBackupName(day_stamp), *bytes) : Written;
  ResumedEchoLog log{std::string(EchoLogHeader), ReplaceFileReporting(name, EchoLogHeader)};
  if (!backup.written) log.written = backup;
  return log;
}

}  // namespace quarne
