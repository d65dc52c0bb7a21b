#pragma once
// The station's own files the page hands out: the day files DDMMYYYY.sta and their echo
// logs DDMMYYYY.csv, the monthly reports RMOBMMYY.txt and the network's
// OBSERVER_MMYYYYrmob.TXT, ...rmob.png and OBSERVER_MMYYYY.jpg. A request names one; the name is looked up among the files of
// the folder that have such names, and only a name found there is opened.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarne {

// The name is one of the station's file names (the folder is not looked at).
bool IsStationFileName(std::string_view name);
// The regular files (not links) of `folder` whose names are station file names, sorted.
std::vector<std::string> StationFilesIn(const std::filesystem::path& folder);

struct StationFile {
  std::string name;
  std::string bytes;
  std::string_view content_type;
};
// The station file `requested` names, read from `folder`; none when no file of the
// folder has that name, or it cannot be read.
std::optional<StationFile> ReadStationFile(const std::filesystem::path& folder, std::string_view requested);

}  // namespace quarne
