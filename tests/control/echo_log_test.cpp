// The echo log end to end: the built station, run headless on the simulated sky,
// keeps one CSV line per echo it counts, in the file of the day it counts it in, and
// the lines agree with the day files and the trace across hours, days, restarts and
// a Reset; without the setting it keeps none. Then, in the station's process, what
// the hour start and the exit do with the echoes not yet written.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "control/echo_logging.h"
#include "control/hour_change.h"
#include "files/day_file.h"
#include "files/echo_log.h"
#include "files/file_system_calls.h"
#include "files/files_test_support.h"
#include "machine/clock.h"
#include "station/key_codes.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::LocalTime;
using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;
using testing::WriteFile;

const std::string StationConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
const std::string Header = "time,flux,dispersion,peak,threshold";
constexpr int Threshold = 10;

// An "echo DDMMYYYY HOUR N" line of the trace.
struct CountedEcho {
  std::uint64_t at_us;  // since the start
  std::string day;
  int hour, count;
};

std::vector<CountedEcho> CountedEchoes(const std::filesystem::path& trace) {
  std::vector<CountedEcho> echoes;
  std::FILE* file = std::fopen(trace.c_str(), "r");
  if (file == nullptr) return echoes;
  char text[256];
  while (std::fgets(text, sizeof text, file) != nullptr) {
    unsigned long long seconds = 0, micro = 0;
    char day[16];
    int hour = 0, count = 0;
    if (std::sscanf(text, "%llu.%6llu echo %15s %d %d", &seconds, &micro, day, &hour, &count) == 5)
      echoes.push_back({seconds * 1'000'000 + micro, day, hour, count});
  }
  std::fclose(file);
  return echoes;
}

// The echo lines of a log, after its header.
std::vector<std::string> EchoLines(const std::string& log) {
  std::vector<std::string> lines = SplitCrLfLines(log);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

// The count text of `hour` in a day file.
std::string HourCountOf(const std::string& day_file, int hour) {
  const std::string line = SplitCrLfLines(day_file).at(static_cast<std::size_t>(hour));
  return line.substr(line.find(';') + 1);
}

int CountedInDayFile(const std::string& day_file) {
  int echoes = 0;
  for (const HourCount& hour : DayCountsFrom(day_file, "day file").hours) echoes += hour.count;
  return echoes;
}

// "YYYY-MM-DD HH:MM:SS.hh" of `start` plus `at_us`, in `zone` as the process's TZ has it.
std::string TimeText(std::time_t start, std::uint64_t at_us, ClockZone zone) {
  const std::time_t seconds = start + static_cast<std::time_t>(at_us / 1'000'000);
  std::tm t{};
  if (zone == ClockZone::Universal) {
    gmtime_r(&seconds, &t);
  } else {
    localtime_r(&seconds, &t);
  }
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                t.tm_hour, t.tm_min, t.tm_sec, static_cast<int>(at_us % 1'000'000 / 10'000));
  return text;
}

// A --start text as time_t, in the process's TZ.
std::time_t StartTime(const std::string& start) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::sscanf(start.c_str(), "%d-%d-%dT%d:%d:%d", &year, &month, &day, &hour, &minute, &second);
  return LocalTime(year, month, day, hour, minute, second);
}

class EchoLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::TimeZoneKnown("Asia/Tokyo")) << "the zone database (tzdata) is needed";
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
  }

  // From `start` (local time, as --start takes it) for `script`'s time.
  testing::ProgramRun Run(const std::string& start, const std::string& script, std::vector<std::string> options = {}) {
    WriteFile(folder_ / "script", script);
    std::vector<std::string> args = {"--headless", "--start", start, "--com", "1=sim:seed=5,echoes=300",
                                     "--script", "script", "--trace", "trace"};
    args.insert(args.end(), options.begin(), options.end());
    return testing::RunQuarne(args, folder_.path(), {{"TZ", "Asia/Tokyo"}});
  }

  std::set<std::string> FilesEndingIn(const std::string& suffix) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(suffix)) names.insert(name);
    }
    return names;
  }
  std::string Read(const std::string& name) const { return ReadFile(folder_ / name); }

  // Every log holds as many lines as its day file counts: DDMMYYYY.csv beside
  // DDMMYYYY.sta, and a log set aside beside the day file it bears the name of.
  void ExpectEveryLogAgreesWithItsDayFile() const {
    for (const std::string& log : FilesEndingIn(".csv")) {
      std::string day_file = log.substr(0, log.size() - 4);
      if (day_file.find('.') == std::string::npos) day_file += ".sta";
      EXPECT_EQ(static_cast<int>(EchoLines(Read(log)).size()), CountedInDayFile(Read(day_file))) << log;
    }
  }

  testing::ScopedTimeZone tokyo_{"Asia/Tokyo"};
  TempFolder folder_;
};

struct ClockCase {
  const char* name;
  std::vector<std::string> options;
  std::string start;  // local (Tokyo) time, 1 h 30 min before midnight in the clock counted in
  ClockZone zone;
};

class EchoLogInEachClock : public EchoLog, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(EchoLogInEachClock, ALinePerEchoCountedInTheFileOfItsDayAtTheMomentTheTraceGives) {
  const ClockCase& clock = GetParam();
  const testing::ProgramRun run = Run(clock.start, "10800 close\n", clock.options);
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const std::vector<CountedEcho> echoes = CountedEchoes(folder_ / "trace");
  std::map<std::string, std::vector<CountedEcho>> by_day;
  for (const CountedEcho& echo : echoes) by_day[echo.day].push_back(echo);
  ASSERT_EQ(by_day.size(), 2u) << "the run crosses midnight";
  ASSERT_EQ(FilesEndingIn(".csv").size(), 2u);

  for (const auto& [day, counted] : by_day) {
    SCOPED_TRACE(day);
    const std::string log = Read(day + ".csv");
    const std::string day_file = Read(day + ".sta");
    ASSERT_TRUE(log.starts_with(Header + "\r\n"));
    ASSERT_TRUE(log.ends_with("\r\n"));
    for (const char c : log) ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c <= 0x7E)) << "plain ASCII";
    const std::vector<std::string> lines = EchoLines(log);
    ASSERT_EQ(lines.size(), counted.size()) << "a line per echo counted that day";
    EXPECT_EQ(static_cast<int>(lines.size()), CountedInDayFile(day_file));

    std::map<int, int> last_count_of_hour;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      SCOPED_TRACE(lines[i]);
      last_count_of_hour[counted[i].hour] = counted[i].count;
      int flux = -1, dispersion = -1, peak = -1, threshold = -1;
      char end = 0;
      ASSERT_EQ(std::sscanf(lines[i].c_str() + 22, ",%d,%d,%d,%d%c", &flux, &dispersion, &peak, &threshold, &end), 4);
      EXPECT_EQ(lines[i].substr(0, 22), TimeText(StartTime(clock.start), counted[i].at_us, clock.zone));
      EXPECT_EQ(threshold, Threshold);
      EXPECT_GT(dispersion, threshold) << "the echo test itself";
      EXPECT_LE(flux, peak) << "the mean is not above the highest sample";
      EXPECT_LE(peak, 255);
    }
    for (const auto& [hour, count] : last_count_of_hour)
      EXPECT_EQ(HourCountOf(day_file, hour), std::to_string(count)) << "hour " << hour;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Clocks, EchoLogInEachClock,
    ::testing::Values(ClockCase{"Local", {"--echo-log"}, "2026-12-22T22:30:00", ClockZone::Local},
                      ClockCase{"Universal", {"--echo-log", "--utc"}, "2026-12-23T07:30:00", ClockZone::Universal}),
    [](const ::testing::TestParamInfo<ClockCase>& clock) { return std::string(clock.param.name); });

TEST_F(EchoLog, KeptOnlyWhenTheRecordOrTheCommandLineAsksForIt) {
  const struct {
    const char* what;
    std::vector<std::string> options;
    const char* record;  // nullptr: no STATION.INI
    bool kept;
  } cases[] = {
      {"by default", {}, nullptr, false},
      {"a record that does not say", {}, "observer = Test_1\n", false},
      {"echo_log = no", {}, "observer = Test_1\necho_log = no\n", false},
      {"a record that does not read", {}, "observer = Test_1\necho_log = sometimes\n", false},
      {"echo_log = yes", {}, "observer = Test_1\necho_log = yes\n", true},
      {"--echo-log", {"--echo-log"}, nullptr, true},
      {"--echo-log over echo_log = no", {"--echo-log"}, "observer = Test_1\necho_log = no\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) std::filesystem::remove(entry);
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
    if (c.record) WriteFile(folder_ / "STATION.INI", c.record);
    const testing::ProgramRun run = Run("2026-12-22T09:30:00", "3600 close\n", c.options);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    ASSERT_FALSE(CountedEchoes(folder_ / "trace").empty());
    EXPECT_EQ(FilesEndingIn(".csv"), c.kept ? std::set<std::string>{"22122026.csv"} : std::set<std::string>{});
    if (c.kept) ExpectEveryLogAgreesWithItsDayFile();
  }
}

TEST_F(EchoLog, ARestartWithinTheHourAppendsToTheLinesWritten) {
  ASSERT_EQ(Run("2026-12-22T10:05:00", "1200 close\n", {"--echo-log"}).exit_status, 0);
  const std::vector<std::string> first_run = EchoLines(Read("22122026.csv"));
  ASSERT_FALSE(first_run.empty());
  ASSERT_EQ(HourCountOf(Read("22122026.sta"), 10), std::to_string(first_run.size()));

  ASSERT_EQ(Run("2026-12-22T10:40:00", "2400 close\n", {"--echo-log"}).exit_status, 0);
  const std::vector<std::string> lines = EchoLines(Read("22122026.csv"));
  const std::vector<CountedEcho> second_run = CountedEchoes(folder_ / "trace");
  ASSERT_FALSE(second_run.empty());
  EXPECT_EQ(second_run.front().count, static_cast<int>(first_run.size()) + 1) << "the hour's count goes on";
  ASSERT_EQ(lines.size(), first_run.size() + second_run.size());
  EXPECT_TRUE(std::equal(first_run.begin(), first_run.end(), lines.begin())) << "the lines written stay first";
  EXPECT_GT(lines[first_run.size()], "2026-12-22 10:40") << "then the second run's";
  ExpectEveryLogAgreesWithItsDayFile();
}

// A stop between the log's rewrite and the day file's leaves lines no hour counts:
// the next start cuts them, whether it goes on with that day or starts the next.
TEST_F(EchoLog, TheNextStartCutsLinesTheDayFileNeverCounted) {
  const std::string written = "2026-12-22 09:10:00.00,130,12,190,10\r\n2026-12-22 10:05:00.00,131,13,191,10\r\n";
  const std::string never_counted = "2026-12-22 10:30:00.00,132,14,192,10\r\n";
  const struct {
    const char* what;
    std::string start;
    std::vector<std::string> options;
  } cases[] = {
      {"the same day", "2026-12-22T10:40:00", {"--echo-log"}},
      {"the next day", "2026-12-23T10:40:00", {"--echo-log"}},
      {"the next day, without the log", "2026-12-23T10:40:00", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(folder_ / "sauve", "22122026\r\n");
    WriteFile(folder_ / "22122026.sta", testing::DayFileBytes({{9, "1"}, {10, "1"}}));
    WriteFile(folder_ / "22122026.csv", Header + "\r\n" + written + never_counted);
    ASSERT_EQ(Run(c.start, "600 close\n", c.options).exit_status, 0);
    const std::string log = Read("22122026.csv");
    EXPECT_TRUE(log.starts_with(Header + "\r\n" + written)) << log;
    EXPECT_EQ(log.find(never_counted), std::string::npos) << log;
    ExpectEveryLogAgreesWithItsDayFile();
  }
}

TEST_F(EchoLog, ResetCopiesTheDaysLogWithItsDayFileAndStartsBothAfresh) {
  // The counts of 09:00, then a Reset at 10:30, the language and the port chosen again.
  const testing::ProgramRun run =
      Run("2026-12-22T09:30:00", "3600 key Alt+R\n3602 key G\n3604 key 1\n5400 close\n", {"--echo-log"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string backup = Read("22122026.$$$.csv");
  ASSERT_FALSE(EchoLines(backup).empty());
  EXPECT_EQ(static_cast<int>(EchoLines(backup).size()), CountedInDayFile(Read("22122026.$$$")))
      << "the copy holds what the day file's copy counts";
  EXPECT_LT(EchoLines(backup).back(), "2026-12-22 10:00") << "the running hour's echoes went with its count";
  const std::vector<std::string> lines = EchoLines(Read("22122026.csv"));
  EXPECT_EQ(HourCountOf(Read("22122026.sta"), 9), "?");
  EXPECT_TRUE(lines.empty() || lines.front() > "2026-12-22 10:30") << lines.front();
  ExpectEveryLogAgreesWithItsDayFile();
}

TEST_F(EchoLog, AtAChangeOfClockTheLogIsSetAsideWithItsDayFile) {
  ASSERT_EQ(Run("2026-12-22T10:05:00", "1800 close\n", {"--echo-log"}).exit_status, 0);
  const std::string local_log = Read("22122026.csv");
  ASSERT_FALSE(EchoLines(local_log).empty());
  // 10:50 in Tokyo is 01:50 UT the same day: that day's files begin again in UT.
  ASSERT_EQ(Run("2026-12-22T10:50:00", "1800 close\n", {"--echo-log", "--utc"}).exit_status, 0);
  EXPECT_EQ(Read("22122026.local.csv"), local_log);
  const std::vector<std::string> lines = EchoLines(Read("22122026.csv"));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(lines.front().starts_with("2026-12-22 01:")) << "in UT: " << lines.front();
  ExpectEveryLogAgreesWithItsDayFile();
}

// ---- In the station's process ----

// A disk with no room left for the echo logs while `full`: their temporary files do
// not open, as on a disk where only the small rewrites of the day file still fit.
namespace full_disk {
bool full = false;
int Open(const char* path, int flags, mode_t mode) {
  if (full && std::string_view(path).ends_with(".csv.tmp")) {
    errno = ENOSPC;
    return -1;
  }
  return RealFileSystemCalls().open(path, flags, mode);
}
}  // namespace full_disk

class EchoLogInProcess : public testing::StationFolder {
 protected:
  void SetUp() override {
    testing::StationFolder::SetUp();
    FileSystemCalls calls = RealFileSystemCalls();
    calls.open = full_disk::Open;
    FileCalls() = calls;
    Write("sauve", "");
    StartEchoLog(true);
    StartHour(state);  // 05.01.2003 10:30
  }
  void TearDown() override {
    StartEchoLog(false);
    full_disk::full = false;
    FileCalls() = RealFileSystemCalls();
  }
  void CountEchoes(int echoes) {
    for (int i = 0; i < echoes; ++i) {
      ++state.hour.EchoCount;
      LogEcho(state);
    }
  }
  std::size_t LogLines(const std::string& day = "05012003") const {
    return Exists(day + ".csv") ? EchoLines(Read(day + ".csv")).size() : 0;
  }
  // Hour 23 of `day` of January 2003 counted with `echoes`, and the change of hour.
  void CountTheLastHourOf(int day, int echoes) {
    StartMachine(testing::LocalTime(2003, 1, day, 23, 30, 0));
    StartHour(state);
    CountEchoes(echoes);
    CloseHour(state);
  }
};

TEST_F(EchoLogInProcess, LinesAFullDiskHeldBackAreWrittenOnceThereIsRoomEvenAfterMidnight) {
  full_disk::full = true;
  ::testing::internal::CaptureStderr();
  CountTheLastHourOf(5, 3);
  ASSERT_EQ(HourCountOf(Read("05012003.sta"), 23), "3") << "the day file has counted the hour";
  ASSERT_EQ(LogLines(), 0u);
  StartMachine(testing::LocalTime(2003, 1, 6, 0, 0, 5));
  StartHour(state);
  CountEchoes(2);
  full_disk::full = false;
  WriteHourAndReports(state);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("echo log not written: 05012003.csv"), std::string::npos) << said;
  EXPECT_EQ(LogLines("05012003"), 3u) << "the lines of yesterday's last hour, at the first chance";
  EXPECT_EQ(LogLines("06012003"), 2u);
  EXPECT_EQ(static_cast<int>(LogLines("05012003")), CountedInDayFile(Read("05012003.sta")));
  EXPECT_EQ(static_cast<int>(LogLines("06012003")), CountedInDayFile(Read("06012003.sta")));
}

TEST_F(EchoLogInProcess, AnExitThatLeavesTheDayFileWritesTheLinesOfTheHoursItCounted) {
  CountEchoes(2);
  full_disk::full = true;
  WriteHourAndReports(state);
  full_disk::full = false;
  ASSERT_EQ(LogLines(), 0u);
  CountEchoes(1);
  state.input.KeyCode = KeyEsc;
  state.settings.BurstLine = 0;
  ASSERT_FALSE(ExitWritesDayFile(state, false));
  WriteEchoLogAtExit(state, false);
  EXPECT_EQ(LogLines(), 2u) << "the hour written, not the one the exit leaves";
  EXPECT_EQ(static_cast<int>(LogLines()), CountedInDayFile(Read("05012003.sta")));
}

TEST_F(EchoLogInProcess, DaysHeldBackAreBoundedAndWhatIsDroppedIsSaid) {
  // Nine days on a full disk: a week of them is kept.
  full_disk::full = true;
  ::testing::internal::CaptureStderr();
  for (int day = 5; day <= 13; ++day) CountTheLastHourOf(day, 1);
  full_disk::full = false;
  CountTheLastHourOf(14, 1);
  WriteEchoLogAtExit(state, true);
  const std::string said = ::testing::internal::GetCapturedStderr();
  for (const std::string dropped : {"05012003", "06012003"}) {
    SCOPED_TRACE(dropped);
    EXPECT_NE(said.find("echo log: 1 line of " + dropped + ".csv dropped, never written"), std::string::npos)
        << said;
    EXPECT_EQ(LogLines(dropped), 0u);
  }
  for (int day = 7; day <= 14; ++day) {
    const std::string stamp = (day < 10 ? "0" : "") + std::to_string(day) + "012003";
    EXPECT_EQ(LogLines(stamp), 1u) << stamp;
  }
  EXPECT_EQ(said.find("dropped", said.find('\n', said.find("06012003.csv dropped"))), std::string::npos)
      << "two days dropped, no more: " << said;
  EXPECT_EQ(said.find("lost"), std::string::npos) << said;
}

TEST_F(EchoLogInProcess, AtTheEndLinesThatStillCannotBeWrittenAreSaidLost) {
  CountEchoes(4);
  full_disk::full = true;
  WriteHourAndReports(state);
  ::testing::internal::CaptureStderr();
  WriteEchoLogAtExit(state, true);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("echo log not written at the end: 05012003.csv: "), std::string::npos) << said;
  EXPECT_NE(said.find("; its 4 lines not written are lost"), std::string::npos) << said;
}

TEST_F(EchoLogInProcess, EchoesNotWrittenGoAtTheHourStartAsTheirCountDoes) {
  ASSERT_EQ(Read("05012003.csv"), Header + "\r\n") << "the day's log begins at its hour start";
  CountEchoes(3);
  // A run that ends without writing the hour (a failed recalibration) starts it again.
  StartHour(state);
  ASSERT_EQ(state.hour.EchoCount, 0);
  CountEchoes(2);
  WriteHourAndReports(state);
  EXPECT_EQ(LogLines(), 2u);
  EXPECT_EQ(HourCountOf(Read("05012003.sta"), 10), "2");
}

TEST_F(EchoLogInProcess, AtExitTheLogIsWrittenExactlyWhenTheDayFileIs) {
  const struct {
    std::uint8_t key;
    std::int16_t burst;
    bool always_write;
  } cases[] = {
      {KeyEsc, 0, false}, {KeyEsc, 2, false}, {KeyEsc, 0, true}, {KeyCodeNeutral, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " " + std::to_string(c.burst) + " " + std::to_string(c.always_write));
    StartHour(state);
    CountEchoes(1);
    state.input.KeyCode = c.key;
    state.settings.BurstLine = c.burst;
    const std::size_t before = LogLines();
    WriteEchoLogAtExit(state, c.always_write);
    const bool day_file_written = ExitWritesDayFile(state, c.always_write);
    if (day_file_written) WriteCountToDayFile(state.day, state.hour);
    EXPECT_EQ(LogLines(), before + (day_file_written ? 1 : 0));
    EXPECT_EQ(static_cast<int>(LogLines()), CountedInDayFile(Read("05012003.sta")));
  }
}

TEST_F(EchoLogInProcess, OffNothingIsKeptOrWritten) {
  StartEchoLog(false);
  std::filesystem::remove(folder / "05012003.csv");
  StartHour(state);
  CountEchoes(4);
  WriteHourAndReports(state);
  EXPECT_FALSE(Exists("05012003.csv"));
  EXPECT_FALSE(EchoLogOn());
}

}  // namespace
}  // namespace quarne
