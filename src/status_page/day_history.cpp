#include "status_page/day_history.h"

#include <algorithm>

#include "station/day_file_name.h"
#include "status_page/station_files.h"
#include "status_page/text_escapes.h"
#include "status_page/time_texts.h"

namespace quarne {

namespace {

// "22122026.sta" as "20261222", which sorts by date.
std::string SortKey(std::string_view file) {
  return std::string(file.substr(4, 4)) + std::string(file.substr(2, 2)) + std::string(file.substr(0, 2));
}

}  // namespace

std::optional<PastDay> ReadPastDay(const std::filesystem::path& folder, std::string_view file_name,
                                   const DayFileReader& read) {
  if (!IsDayFileName(file_name) || !read) return std::nullopt;
  const auto file = ReadStationFile(folder, file_name);
  const auto date = IsoDayOfStamp(file_name.substr(0, 8));
  if (!file || !date) return std::nullopt;
  const DayCounts counts = read(file->bytes, file->name);
  PastDay day{*date, file->name, 0, {}};
  for (std::size_t hour = 0; hour < day.hours.size(); ++hour) {
    day.hours[hour] = counts.hours[hour].known();
    day.total += day.hours[hour].value_or(0);
  }
  return day;
}

std::vector<PastDay> PastDaysIn(const std::filesystem::path& folder, const DayFileReader& read) {
  std::vector<std::string> names = StationFilesIn(folder);
  std::erase_if(names, [](const std::string& name) { return !IsDayFileName(name); });
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return SortKey(a) > SortKey(b); });
  std::vector<PastDay> days;
  for (const std::string& name : names)
    if (auto day = ReadPastDay(folder, name, read)) days.push_back(std::move(*day));
  return days;
}

std::string DaysJson(const std::vector<PastDay>& days) {
  std::string json = "[";
  for (const PastDay& day : days) {
    json += json.size() > 1 ? ",\n  " : "\n  ";
    json += "{\"date\": " + JsonString(day.date) + ", \"file\": " + JsonString(day.file) +
            ", \"total\": " + std::to_string(day.total) + ", \"hours\": [";
    for (std::size_t hour = 0; hour < day.hours.size(); ++hour)
      json += (hour > 0 ? ", " : "") + (day.hours[hour] ? std::to_string(*day.hours[hour]) : std::string("null"));
    json += "]}";
  }
  return json + (days.empty() ? "]\n" : "\n]\n");
}

std::vector<std::string> LastEchoLines(const std::filesystem::path& folder, std::string_view day_file,
                                       std::size_t count) {
  if (!IsDayFileName(day_file)) return {};
  const auto log = ReadStationFile(folder, std::string(day_file.substr(0, 8)) + ".csv");
  if (!log) return {};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < log->bytes.size()) {
    std::size_t end = log->bytes.find('\n', start);
    if (end == std::string::npos) break;  // a line still being written
    std::string line = log->bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The header starts with a letter, every echo with its date.
    if (!line.empty() && line.front() >= '0' && line.front() <= '9') lines.push_back(std::move(line));
    start = end + 1;
  }
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

}  // namespace quarne
