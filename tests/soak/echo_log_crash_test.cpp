// The station keeping its echo log, killed outright at many moments, some at the
// instant it rewrites a file, across a change of hour and of day: each log it leaves
// holds the lines of a run that was not killed, as many as its day file counts, but
// for the one a kill caught between the log's rewrite and the day file's, which may
// be ahead by that hour; and once the station has started again, every log agrees
// with its day file.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/day_file.h"
#include "support/killed_runs.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;

constexpr const char* Start = "2003-01-31T22:40:00";
constexpr const char* Restart = "2003-02-01T00:30:00";
constexpr const char* Config = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
constexpr const char* Days[] = {"31012003", "01022003"};
const std::string Header = "time,flux,dispersion,peak,threshold\r\n";

void PrepareStation(const std::filesystem::path& folder) {
  testing::WriteFile(folder / "QNC.CFG", Config);
  testing::WriteFile(folder / "sauve", "");
  testing::WriteFile(folder / "script", "6000 close\n");  // to 00:20
}

pid_t StartStation(const std::filesystem::path& folder, const char* start) {
  return testing::StartQuarneChild(folder, {"--headless", "--start", start, "--com", "1=sim:seed=12,echoes=600",
                                            "--script", "script", "--echo-log"});
}

// What a day's files hold: the log's echo lines (none without a log) and the count
// of its day file (0 without one).
struct Day {
  bool log_reads = true;  // a header first, every line ended
  std::vector<std::string> lines;
  std::size_t counted = 0;
};

std::map<std::string, Day> DaysIn(const std::filesystem::path& folder) {
  std::map<std::string, Day> days;
  for (const char* stamp : Days) {
    Day& day = days[stamp];
    const std::filesystem::path log = folder / (std::string(stamp) + ".csv");
    if (std::filesystem::exists(log)) {
      const std::string bytes = ReadFile(log);
      day.log_reads = bytes.starts_with(Header) && bytes.ends_with("\r\n");
      day.lines = SplitCrLfLines(bytes);
      day.lines.erase(day.lines.begin());
    }
    const std::filesystem::path day_file = folder / (std::string(stamp) + ".sta");
    if (std::filesystem::exists(day_file)) {
      for (const HourCount& hour : DayCountsFrom(ReadFile(day_file), stamp).hours)
        day.counted += static_cast<std::size_t>(hour.count);
    }
  }
  return days;
}

bool StartsWith(const std::vector<std::string>& lines, const std::vector<std::string>& prefix) {
  return prefix.size() <= lines.size() && std::equal(prefix.begin(), prefix.end(), lines.begin());
}

TEST(EchoLogCrashSafety, AKillLeavesNoLogBehindItsDayFileAndTheNextStartMakesThemAgree) {
  TempFolder reference_folder;
  PrepareStation(reference_folder.path());
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(testing::WaitForChild(StartStation(reference_folder.path(), Start)), 0);
  const auto run_time = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - started);
  const std::map<std::string, Day> reference = DaysIn(reference_folder.path());
  for (const auto& [stamp, day] : reference) {
    ASSERT_EQ(day.lines.size(), day.counted) << stamp;
    ASSERT_TRUE(day.log_reads) << stamp;
  }
  ASSERT_FALSE(reference.at(Days[0]).lines.empty());
  ASSERT_FALSE(reference.at(Days[1]).lines.empty()) << "the run goes on past midnight";

  std::mt19937 random(11);
  std::uniform_int_distribution<long> moment(0, run_time.count());
  int kills = 0, caught_between = 0;
  for (int kill = 0; kill < 28; ++kill) {
    TempFolder folder;
    PrepareStation(folder.path());
    const auto start = [&] { return StartStation(folder.path(), Start); };
    const bool aimed = kill % 2 == 0;
    const long delay_us = aimed ? 0 : moment(random);
    const std::string what = aimed ? "killed at rewrite " + std::to_string(kill / 2 + 1)
                                   : "killed after " + std::to_string(delay_us) + " us";
    kills += aimed ? testing::KillAtRewrite(folder.path(), kill / 2 + 1, start)
                   : testing::KillAfter(std::chrono::microseconds(delay_us), start);

    int ahead = 0;
    for (const auto& [stamp, day] : DaysIn(folder.path())) {
      SCOPED_TRACE(what + ", " + stamp);
      EXPECT_TRUE(day.log_reads);
      EXPECT_TRUE(StartsWith(reference.at(stamp).lines, day.lines)) << "the lines of the run that was not killed";
      EXPECT_GE(day.lines.size(), day.counted) << "no log behind its day file";
      ahead += day.lines.size() > day.counted;
    }
    EXPECT_LE(ahead, 1) << what << ": one rewrite at a time";
    caught_between += ahead;

    // The station starts again where it was killed, counts a minute and ends in order.
    testing::WriteFile(folder / "script", "60 close\n");
    const int status = testing::WaitForChild(StartStation(folder.path(), Restart));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": the next start";
    const std::map<std::string, Day> after = DaysIn(folder.path());
    for (const auto& [stamp, day] : after) {
      SCOPED_TRACE(what + ", after the next start, " + stamp);
      EXPECT_TRUE(day.log_reads);
      EXPECT_EQ(day.lines.size(), day.counted) << "the log agrees with its day file";
    }
    const Day& killed_day = after.at(Days[0]);
    const std::vector<std::string> written(reference.at(Days[0]).lines.begin(),
                                           reference.at(Days[0]).lines.begin() +
                                               static_cast<long>(std::min(killed_day.counted, reference.at(Days[0]).lines.size())));
    EXPECT_EQ(killed_day.lines, written) << what << ": the day before holds the lines of the hours written";
  }
  EXPECT_GE(kills, 20) << "most runs were killed before they ended";
  EXPECT_GE(caught_between, 1) << "some kill fell between the log's rewrite and the day file's";
  std::printf("[ crash ] %d of 28 runs killed, %d between a log and its day file; the reference ran %.0f ms\n", kills,
              caught_between, run_time.count() / 1e3);
}

}  // namespace
}  // namespace quarne
