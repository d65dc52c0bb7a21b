// The station killed outright at many moments, some of them at the instant it
// rewrites a file, across a change of hour, of day and of month: every file it
// leaves still reads, no hour it wrote is lost or changed, and it starts again.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/killed_runs.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;

constexpr const char* Start = "2003-01-31T22:40:00";
constexpr const char* Config = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
constexpr const char* DayFiles[] = {"31012003.sta", "01022003.sta"};

void PrepareStation(const std::filesystem::path& folder) {
  testing::WriteFile(folder / "QNC.CFG", Config);
  testing::WriteFile(folder / "sauve", "");
  testing::WriteFile(folder / "script", "6000 close\n");  // to 00:20
}

pid_t StartStation(const std::filesystem::path& folder, const char* start) {
  return testing::StartQuarneChild(folder, {"--headless", "--start", start, "--com", "1=sim:seed=12,echoes=600",
                                            "--script", "script"});
}

int WaitFor(pid_t child) { return testing::WaitForChild(child); }

// Kills the station when the `nth` temporary of a rewrite appears in its folder;
// true when the kill ended it.
bool KillAtRewrite(const std::filesystem::path& folder, int nth) {
  return testing::KillAtRewrite(folder, nth, [&] { return StartStation(folder, Start); });
}

bool KillAfter(const std::filesystem::path& folder, std::chrono::microseconds delay) {
  return testing::KillAfter(delay, [&] { return StartStation(folder, Start); });
}

// Each hour's count text of the day files there are.
std::map<std::string, std::vector<std::string>> HourCounts(const std::filesystem::path& folder) {
  std::map<std::string, std::vector<std::string>> counts;
  for (const char* name : DayFiles) {
    if (!std::filesystem::exists(folder / name)) continue;
    for (const std::string& line : SplitCrLfLines(ReadFile(folder / name)))
      counts[name].push_back(line.substr(line.find(';') + 1));
  }
  return counts;
}

// Every file reads as the station writes it: whole lines, the right number of them.
::testing::AssertionResult FilesRead(const std::filesystem::path& folder) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string bytes = ReadFile(entry.path());
    if (name.ends_with(".tmp") || name == "script") continue;
    if (!bytes.empty() && !bytes.ends_with("\r\n")) return ::testing::AssertionFailure() << name << " is cut short";
    const auto lines = SplitCrLfLines(bytes);
    if (name.ends_with(".sta") && lines.size() != 24) return ::testing::AssertionFailure() << name << ": " << lines.size() << " lines";
    if (name.starts_with("RMOB") && lines.size() != 32) return ::testing::AssertionFailure() << name << ": " << lines.size() << " lines";
    if (name == "QNC.CFG" && bytes != Config) return ::testing::AssertionFailure() << "QNC.CFG changed: " << bytes;
    if (name == "sauve" && !bytes.empty() && lines.size() != 1) return ::testing::AssertionFailure() << "sauve: " << bytes;
  }
  return ::testing::AssertionSuccess();
}

// The hours a killed run wrote are the reference's, and only its running hour is missing.
void ExpectNoWrittenHourLost(const std::map<std::string, std::vector<std::string>>& reference,
                             const std::map<std::string, std::vector<std::string>>& killed, const std::string& what) {
  std::vector<std::pair<std::string, std::string>> written, expected;  // in time order
  for (const char* name : DayFiles) {
    if (!killed.count(name)) continue;
    for (std::size_t hour = 0; hour < 24; ++hour) {
      if (killed.at(name)[hour] != "?") written.emplace_back(name, killed.at(name)[hour]);
    }
  }
  for (const char* name : DayFiles)
    for (std::size_t hour = 0; hour < 24 && reference.count(name); ++hour)
      if (reference.at(name)[hour] != "?") expected.emplace_back(name, reference.at(name)[hour]);
  ASSERT_LE(written.size(), expected.size()) << what;
  for (std::size_t i = 0; i < written.size(); ++i) EXPECT_EQ(written[i], expected[i]) << what << ", hour " << i;
}

TEST(CrashSafety, AKillAtAnyMomentLosesAtMostTheRunningHour) {
  TempFolder reference_folder;
  PrepareStation(reference_folder.path());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(WaitFor(StartStation(reference_folder.path(), Start)), 0);
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const auto reference = HourCounts(reference_folder.path());
  ASSERT_EQ(reference.size(), 2u) << "the run crossed midnight";

  std::mt19937 random(7);
  std::uniform_int_distribution<long> moment(0, run_time.count());
  int kills = 0;
  for (int kill = 0; kill < 28; ++kill) {
    TempFolder folder;
    PrepareStation(folder.path());
    const bool aimed = kill % 2 == 0;
    const std::string what = aimed ? "killed at rewrite " + std::to_string(kill / 2 + 1)
                                   : "killed after " + std::to_string(moment(random)) + " us";
    kills += aimed ? KillAtRewrite(folder.path(), kill / 2 + 1)
                   : KillAfter(folder.path(), std::chrono::microseconds(std::stol(what.substr(13))));
    EXPECT_TRUE(FilesRead(folder.path())) << what;
    ExpectNoWrittenHourLost(reference, HourCounts(folder.path()), what);

    // The station starts again where it was killed and ends in order.
    testing::WriteFile(folder / "script", "60 close\n");
    const int status = WaitFor(StartStation(folder.path(), "2003-02-01T00:30:00"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": the next start";
    EXPECT_TRUE(FilesRead(folder.path())) << what << ", after the next start";
    EXPECT_FALSE(std::filesystem::exists(folder / "QNC.CFG.tmp")) << what;
  }
  EXPECT_GE(kills, 20) << "most runs were killed before they ended";
  std::printf("[ crash ] %d of 28 runs killed; the reference ran %.0f ms\n", kills, run_time.count() / 1e3);
}

}  // namespace
}  // namespace quarne
