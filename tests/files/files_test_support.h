#pragma once
// Helpers of the data-file tests: day files written from a few counts, a station
// folder on a fresh headless machine, and the lines of a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "control/station_state.h"
#include "screen/main_screen.h"
#include "support/test_support.h"

namespace quarne::testing {

// Lines joined, each ended by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes;
}

// The lines "k;?" of hours 0 to `hours` - 1 (24 unless a short file is wanted) with
// the given counts put in.
inline std::vector<std::string> DayLines(const std::map<int, std::string>& counts = {}, int hours = 24) {
  std::vector<std::string> lines;
  for (int hour = 0; hour < hours; ++hour) {
    const auto found = counts.find(hour);
    lines.push_back(std::to_string(hour) + ";" + (found == counts.end() ? "?" : found->second));
  }
  return lines;
}

inline std::string DayFileBytes(const std::map<int, std::string>& counts = {}, int hours = 24) {
  return CrLfLines(DayLines(counts, hours));
}

// A station folder entered for the test, on a fresh headless machine at `start`
// with the main screen built.
class StationFolder : public ::testing::Test {
 protected:
  void StartMachine(std::time_t start) {
    FreshHeadlessMachine(start);
    BuildMainScreen();
  }
  void SetUp() override { StartMachine(LocalTime(2003, 1, 5, 10, 30, 0)); }
  std::string Read(const std::string& name) const { return ReadFile(folder / name); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(folder / name, bytes); }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
  // The names of the folder's files, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  TempFolder folder{true};
  StationState state;
};

}  // namespace quarne::testing
