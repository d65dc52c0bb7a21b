#include "status_page/station_files.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <system_error>

#include "station/day_file_name.h"

namespace quarne {

namespace {

constexpr std::size_t LongestObserver = 40;

bool AreDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool IsMonthText(std::string_view two) { return AreDigits(two) && two >= "01" && two <= "12"; }
bool IsDayText(std::string_view two) { return AreDigits(two) && two >= "01" && two <= "31"; }

bool IsObserverCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool IsObserver(std::string_view text) {
  return !text.empty() && text.size() <= LongestObserver &&
         std::all_of(text.begin(), text.end(), IsObserverCharacter);
}

// DDMMYYYY.csv: the day's echo log.
bool IsEchoLogName(std::string_view name) {
  return name.size() == 12 && name.ends_with(".csv") && AreDigits(name.substr(0, 8)) && IsDayText(name.substr(0, 2)) &&
         IsMonthText(name.substr(2, 2));
}

// RMOBMMYY.txt
bool IsMonthlyReportName(std::string_view name) {
  return name.size() == 12 && name.starts_with("RMOB") && name.ends_with(".txt") && AreDigits(name.substr(4, 4)) &&
         IsMonthText(name.substr(4, 2));
}

// OBSERVER_MMYYYY then one of the endings.
bool IsNetworkFileName(std::string_view name) {
  for (const std::string_view ending : {"rmob.TXT", "rmob.png", ".jpg"}) {
    if (!name.ends_with(ending)) continue;
    const std::string_view stem = name.substr(0, name.size() - ending.size());
    if (stem.size() < 8) return false;
    const std::string_view month_year = stem.substr(stem.size() - 6);
    return AreDigits(month_year) && IsMonthText(month_year.substr(0, 2)) && stem[stem.size() - 7] == '_' &&
           IsObserver(stem.substr(0, stem.size() - 7));
  }
  return false;
}

std::string_view ContentTypeOf(std::string_view name) {
  if (name.ends_with(".png")) return "image/png";
  if (name.ends_with(".jpg")) return "image/jpeg";
  if (name.ends_with(".csv")) return "text/csv";
  return "text/plain";
}

std::optional<std::string> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

bool IsStationFileName(std::string_view name) {
  return IsDayFileName(name) || IsEchoLogName(name) || IsMonthlyReportName(name) || IsNetworkFileName(name);
}

std::vector<std::string> StationFilesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
       entry.increment(error)) {
    std::string name = entry->path().filename().string();
    // A link may point anywhere; the station writes its files itself, never as links.
    if (IsStationFileName(name) && entry->symlink_status(error).type() == std::filesystem::file_type::regular)
      names.push_back(std::move(name));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<StationFile> ReadStationFile(const std::filesystem::path& folder, std::string_view requested) {
  if (!IsStationFileName(requested)) return std::nullopt;
  const std::vector<std::string> names = StationFilesIn(folder);
  const auto found = std::find(names.begin(), names.end(), requested);
  if (found == names.end()) return std::nullopt;
  // The path is made of the folder's own entry, never of the request.
  auto bytes = ReadBytes(folder / *found);
  if (!bytes) return std::nullopt;
  return StationFile{*found, std::move(*bytes), ContentTypeOf(*found)};
}

}  // namespace quarne
