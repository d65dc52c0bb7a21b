// Counting in UT, end to end: the built station run headless on the simulated sky in
// Tokyo (UT+9) and Los Angeles (UT-8) time, with and without --utc, across the end of
// a month; and the running day's files at a restart in the other clock.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/golden_text.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CountShown;
using testing::ReadFile;
using testing::RowCells;
using testing::SplitCrLfLines;
using testing::TempFolder;
using testing::WriteFile;

constexpr const char* Tokyo = "Asia/Tokyo";
constexpr const char* LosAngeles = "America/Los_Angeles";

// A calibrated station on COM1 (no calibration at start) on a lively simulated sky.
const std::string StationConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
const std::string Sky = "1=sim:seed=7,echoes=400";

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// A counted echo of the trace: "T echo DDMMYYYY HOUR N".
struct CountedEcho {
  double at_s;
  std::string day;
  int hour, number;
};

std::vector<CountedEcho> CountedEchoes(const std::string& trace) {
  std::vector<CountedEcho> echoes;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    CountedEcho echo{};
    std::string event;
    if (!(words >> echo.at_s >> event) || event != "echo") continue;
    words >> echo.day >> echo.hour >> echo.number;
    echoes.push_back(echo);
  }
  return echoes;
}

// The last number of each day and hour: how many echoes the hour counted.
using HourCounts = std::map<std::string, std::map<int, int>>;
HourCounts CountsByHour(const std::vector<CountedEcho>& echoes) {
  HourCounts counts;
  for (const CountedEcho& echo : echoes) {
    int& count = counts[echo.day][echo.hour];
    EXPECT_EQ(echo.number, count + 1) << echo.day << " " << echo.hour << ": the echoes of an hour are numbered in turn";
    count = echo.number;
  }
  return counts;
}

// The trace without the days and hours of the counted echoes: what does not depend
// on the clock the station counts in.
std::string TraceWithoutLabels(const std::string& trace) {
  std::string kept;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string time, event, day, hour, number;
    words >> time >> event;
    if (event == "echo") {
      words >> day >> hour >> number;
      line = time + " echo " + number;
    }
    kept += line + "\n";
  }
  return kept;
}

// A station folder run one headless run after another.
class StationFolder {
 public:
  StationFolder() {
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
  }
  // Runs from local time `start` in `zone` for `seconds` of virtual time; the run's
  // trace is kept as "trace-N".
  std::string Run(const char* zone, const std::string& start, int seconds, bool utc) {
    const std::string trace = "trace-" + std::to_string(++runs_);
    WriteFile(folder_ / "script", std::to_string(seconds) + " close\n");
    std::vector<std::string> args = {"--headless", "--start", start,  "--com",  Sky,
                                     "--script",   "script",  "--trace", trace};
    if (utc) args.push_back("--utc");
    const testing::ProgramRun run = testing::RunQuarne(args, folder_.path(), {{"TZ", zone}});
    EXPECT_EQ(run.exit_status, 0) << run.err;
    return Read(trace);
  }
  std::string Read(const std::string& name) const { return ReadFile(folder_ / name); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(folder_ / name, bytes); }
  bool Has(const std::string& name) const { return std::filesystem::exists(folder_ / name); }
  // The station's own files: day files and their set-aside copies, reports, horloge.
  std::set<std::string> StationFiles() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      const std::string name = entry.path().filename().string();
      if (name != "QNC.CFG" && name != "sauve" && name != "script" && !name.starts_with("trace-")) names.insert(name);
    }
    return names;
  }
  // The count text of each of the day file's 24 lines ("?" for none).
  std::vector<std::string> HourCounts(const std::string& file) const {
    std::vector<std::string> counts;
    const std::vector<std::string> lines = SplitCrLfLines(Read(file));
    EXPECT_EQ(lines.size(), 24u) << file;
    for (std::size_t hour = 0; hour < lines.size(); ++hour) {
      const std::string prefix = std::to_string(hour) + ";";
      EXPECT_TRUE(lines[hour].starts_with(prefix)) << file << ": " << lines[hour];
      counts.push_back(lines[hour].substr(prefix.size()));
    }
    return counts;
  }

 private:
  TempFolder folder_;
  int runs_ = 0;
};

// The day file holds, in the lines of `hours`, the echoes the trace counted in them, at
// least one in each, and "?" in every other line.
void ExpectDayFileHolds(const StationFolder& station, const std::string& day, const std::set<int>& hours,
                        const HourCounts& counted) {
  SCOPED_TRACE(day);
  const std::vector<std::string> counts = station.HourCounts(day + ".sta");
  ASSERT_EQ(counts.size(), 24u);
  const auto counted_day = counted.find(day);
  for (int hour = 0; hour < 24; ++hour) {
    const std::string& count = counts[static_cast<std::size_t>(hour)];
    if (!hours.count(hour)) {
      EXPECT_EQ(count, "?") << "hour " << hour << " did not run in this clock";
      continue;
    }
    const bool any = counted_day != counted.end() && counted_day->second.count(hour) > 0;
    const int echoes = any ? counted_day->second.at(hour) : 0;
    EXPECT_GT(echoes, 0) << "hour " << hour << ": a sky of 400 an hour counts some";
    EXPECT_EQ(count, std::to_string(echoes)) << "hour " << hour;
  }
}

// ---- The four runs across the end of January ----------------------------------------

// The start, 2003-01-31 23:30 local time, as the station's clock reads it.
struct ClockStart {
  int year, month, day, hour, minute;
};

struct ZoneCase {
  const char* name;
  const char* zone;
  bool utc;
  ClockStart clock_start;
  std::map<std::string, std::set<int>> day_hours;  // the day files and the hours run in them
  const char* last_day;                            // the day "sauve" names at the end
  std::vector<std::string> reports;                // the monthly reports built
};

void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.name; }

// 80 virtual minutes from 23:30 local: two clock hours, the second past a midnight in
// local time, and past none in UT.
constexpr int RunSeconds = 80 * 60;

const ZoneCase ZoneCases[] = {
    {"TokyoLocal", Tokyo, false, {2003, 1, 31, 23, 30}, {{"31012003", {23}}, {"01022003", {0}}},
     "01022003", {"RMOB0103.txt", "RMOB0203.txt"}},
    {"TokyoUt", Tokyo, true, {2003, 1, 31, 14, 30}, {{"31012003", {14, 15}}}, "31012003",
     {"RMOB0103.txt"}},
    {"LosAngelesLocal", LosAngeles, false, {2003, 1, 31, 23, 30}, {{"31012003", {23}}, {"01022003", {0}}},
     "01022003", {"RMOB0103.txt", "RMOB0203.txt"}},
    {"LosAngelesUt", LosAngeles, true, {2003, 2, 1, 7, 30}, {{"01022003", {7, 8}}}, "01022003",
     {"RMOB0203.txt"}},
};

// The station's clock `seconds` after the start: the day stamp and the hour.
std::pair<std::string, int> ClockAt(const ClockStart& start, double seconds) {
  std::tm t{};
  t.tm_year = start.year - 1900;
  t.tm_mon = start.month - 1;
  t.tm_mday = start.day;
  t.tm_hour = start.hour;
  t.tm_min = start.minute;
  const std::time_t moment = timegm(&t) + static_cast<std::time_t>(seconds);
  std::tm clock{};
  gmtime_r(&moment, &clock);  // calendar arithmetic only: no zone is involved
  return {TwoDigits(clock.tm_mday) + TwoDigits(clock.tm_mon + 1) + std::to_string(clock.tm_year + 1900),
          clock.tm_hour};
}

class CountingInZones : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(CountingInZones, FilesHoursAndTheMonthChangeFollowTheClock) {
  const ZoneCase& c = GetParam();
  ASSERT_TRUE(testing::TimeZoneKnown(c.zone)) << "the zone database (tzdata) is needed";
  StationFolder station;
  const std::string trace = station.Run(c.zone, "2003-01-31T23:30:00", RunSeconds, c.utc);
  const std::vector<CountedEcho> echoes = CountedEchoes(trace);
  const HourCounts counted = CountsByHour(echoes);

  std::set<std::string> expected_files(c.reports.begin(), c.reports.end());
  for (const auto& [day, hours] : c.day_hours) expected_files.insert(day + ".sta");
  if (c.utc) expected_files.insert("horloge");
  EXPECT_EQ(station.StationFiles(), expected_files);
  if (c.utc) {
    EXPECT_EQ(station.Read("horloge"), "UT\r\n");
  }
  EXPECT_EQ(station.Read("sauve"), std::string(c.last_day) + "\r\n");

  for (const auto& [day, hours] : c.day_hours) ExpectDayFileHolds(station, day, hours, counted);
  for (const auto& [day, hours] : counted)
    EXPECT_TRUE(c.day_hours.count(day)) << "echoes counted on " << day << ", a day the clock never showed";

  // Each echo is counted in the hour of the clock at its moment; the change of hour
  // comes at the first block end after it, a few seconds at most.
  for (const CountedEcho& echo : echoes) {
    const auto [day, hour] = ClockAt(c.clock_start, echo.at_s);
    const auto [day_before, hour_before] = ClockAt(c.clock_start, echo.at_s - 30);
    const bool at_the_hour = echo.day == day_before && echo.hour == hour_before;
    EXPECT_TRUE((echo.day == day && echo.hour == hour) || at_the_hour)
        << "the echo at " << echo.at_s << " s is counted on " << echo.day << " hour " << echo.hour << ", not on "
        << day << " hour " << hour;
  }

  // Each report holds its month's day files in their rows, and unknown hours elsewhere,
  // as its golden shows them.
  for (const std::string& report : c.reports) {
    SCOPED_TRACE(report);
    const std::string table = station.Read(report);
    ASSERT_EQ(SplitCrLfLines(table).size(), 32u);
    const std::string month = report.substr(4, 2);
    for (int row_day = 1; row_day <= 31; ++row_day) {
      const std::string day = TwoDigits(row_day) + month + "2003";
      const std::vector<std::string> cells = RowCells(table, row_day);
      ASSERT_EQ(cells.size(), 24u) << "day " << row_day;
      const bool kept = c.day_hours.count(day) > 0;
      const std::vector<std::string> counts =
          kept ? station.HourCounts(day + ".sta") : std::vector<std::string>(24, "?");
      for (std::size_t hour = 0; hour < 24; ++hour)
        EXPECT_EQ(CountShown(cells[hour]), CountShown(counts[hour]))
            << "day " << row_day << " hour " << hour << ": \"" << cells[hour] << "\" for \"" << counts[hour] << "\"";
    }
    EXPECT_TRUE(testing::TextMatchesGolden("control", "clock_zone-" + std::string(c.name) + "-" + report, table));
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CountingInZones, ::testing::ValuesIn(ZoneCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(CountingInUt, TheSameRunWithAndWithoutUtcStartsAtTheSameInstantUnderTheSameSky) {
  ASSERT_TRUE(testing::TimeZoneKnown(Tokyo));
  StationFolder local, universal;
  const std::string local_trace = local.Run(Tokyo, "2003-01-31T23:30:00", RunSeconds, false);
  const std::string universal_trace = universal.Run(Tokyo, "2003-01-31T23:30:00", RunSeconds, true);
  ASSERT_FALSE(CountedEchoes(local_trace).empty());
  EXPECT_EQ(TraceWithoutLabels(universal_trace), TraceWithoutLabels(local_trace))
      << "the same echoes at the same moments: only their days and hours differ";
}

// ---- A change of clock at a restart ---------------------------------------------------

// (a) Tokyo, local time to UT on the same date: 23 Dec 10:30 local is 01:30 UT, and
// "sauve" names today in both clocks. Resumed, the day file of local hours would go
// on counting UT hours in it.
TEST(ClockChangeAtARestart, ToUtOnTheSameDateSetsTheLocalDayAsideAndStartsItAfresh) {
  ASSERT_TRUE(testing::TimeZoneKnown(Tokyo));
  StationFolder station;
  const HourCounts local = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T08:30:00", RunSeconds, false)));
  ExpectDayFileHolds(station, "23122003", {8, 9}, local);
  EXPECT_FALSE(station.Has("horloge")) << "a station counting in local time writes none";
  const std::string local_day = station.Read("23122003.sta");

  const HourCounts ut = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T10:30:00", RunSeconds, true)));
  EXPECT_EQ(station.Read("23122003.local"), local_day) << "the local day, set aside byte for byte";
  ExpectDayFileHolds(station, "23122003", {1, 2}, ut);
  EXPECT_EQ(station.Read("horloge"), "UT\r\n");
  EXPECT_EQ(station.Read("sauve"), "23122003\r\n");
  const std::set<std::string> files = {"23122003.sta", "23122003.local", "RMOB1203.txt", "horloge"};
  EXPECT_EQ(station.StationFiles(), files);

  // Again in UT: the day resumes, nothing more is set aside.
  const std::string ut_day = station.Read("23122003.sta");
  const HourCounts again = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T12:30:00", 20 * 60, true)));
  EXPECT_EQ(station.StationFiles(), files);
  EXPECT_EQ(station.Read("23122003.local"), local_day);
  EXPECT_EQ(station.Read("horloge"), "UT\r\n");
  const std::vector<std::string> now = station.HourCounts("23122003.sta");
  const std::vector<std::string> before = SplitCrLfLines(ut_day);
  for (int hour = 0; hour < 24; ++hour) {
    const std::string& count = now[static_cast<std::size_t>(hour)];
    if (hour == 3) {
      EXPECT_EQ(count, std::to_string(again.at("23122003").at(3)));
    } else {
      EXPECT_EQ(std::to_string(hour) + ";" + count, before[static_cast<std::size_t>(hour)]) << "hour " << hour;
    }
  }
}

// (b) Tokyo, local time to UT a day back: 23 Dec 05:00 local is 22 Dec 20:00 UT.
// Started afresh, today's UT file would go over the whole local 22 December.
TEST(ClockChangeAtARestart, ToUtADayBackSetsAsideBothTheRunningDayAndTheCompleteDayItsNameTakes) {
  ASSERT_TRUE(testing::TimeZoneKnown(Tokyo));
  StationFolder station;
  const HourCounts local =
      CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-22T22:30:00", 140 * 60, false)));
  ExpectDayFileHolds(station, "22122003", {22, 23}, local);
  ExpectDayFileHolds(station, "23122003", {0}, local);
  const std::string local_22 = station.Read("22122003.sta"), local_23 = station.Read("23122003.sta");
  EXPECT_EQ(station.Read("sauve"), "23122003\r\n");

  const HourCounts ut = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T05:00:00", RunSeconds, true)));
  EXPECT_EQ(station.Read("22122003.local"), local_22);
  EXPECT_EQ(station.Read("23122003.local"), local_23);
  ExpectDayFileHolds(station, "22122003", {20, 21}, ut);
  EXPECT_EQ(station.StationFiles(),
            (std::set<std::string>{"22122003.sta", "22122003.local", "23122003.local", "RMOB1203.txt", "horloge"}));
  EXPECT_EQ(station.Read("sauve"), "22122003\r\n");
  EXPECT_EQ(station.Read("horloge"), "UT\r\n");
}

// The reverse, UT to local time, and back again: each change sets the running day
// aside under its clock's name, never over an earlier one.
TEST(ClockChangeAtARestart, BackToLocalTimeAndAgainEachRunningDayIsKeptUnderItsClock) {
  ASSERT_TRUE(testing::TimeZoneKnown(Tokyo));
  StationFolder station;
  // 23 Dec 08:30 local is 22 Dec 23:30 UT: UT's midnight comes in the run.
  const HourCounts ut = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T08:30:00", RunSeconds, true)));
  ExpectDayFileHolds(station, "22122003", {23}, ut);
  ExpectDayFileHolds(station, "23122003", {0}, ut);
  const std::string ut_22 = station.Read("22122003.sta"), ut_23 = station.Read("23122003.sta");
  EXPECT_EQ(station.Read("horloge"), "UT\r\n");

  const HourCounts local = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T10:30:00", 20 * 60, false)));
  EXPECT_EQ(station.Read("23122003.ut"), ut_23);
  EXPECT_EQ(station.Read("22122003.sta"), ut_22) << "a day before the running one stays as it was";
  ExpectDayFileHolds(station, "23122003", {10}, local);
  EXPECT_EQ(station.Read("horloge"), "local\r\n");
  const std::string local_23 = station.Read("23122003.sta");

  // Local again: nothing moves.
  const std::set<std::string> files = station.StationFiles();
  station.Run(Tokyo, "2003-12-23T11:10:00", 10 * 60, false);
  EXPECT_EQ(station.StationFiles(), files);
  EXPECT_EQ(station.Read("horloge"), "local\r\n");
  EXPECT_EQ(station.Read("23122003.ut"), ut_23);
  const std::string local_23_later = station.Read("23122003.sta");

  // UT again (12:00 local is 03:00 UT), then local again: the names taken are kept.
  const HourCounts ut_again = CountsByHour(CountedEchoes(station.Run(Tokyo, "2003-12-23T12:00:00", 20 * 60, true)));
  EXPECT_EQ(station.Read("23122003.local"), local_23_later);
  ExpectDayFileHolds(station, "23122003", {3}, ut_again);
  const std::string ut_23_again = station.Read("23122003.sta");
  station.Run(Tokyo, "2003-12-23T13:00:00", 20 * 60, false);
  EXPECT_EQ(station.Read("23122003.ut"), ut_23) << "the first set-aside UT day is not overwritten";
  EXPECT_EQ(station.Read("23122003-2.ut"), ut_23_again);
  EXPECT_EQ(station.Read("23122003.local"), local_23_later);
  EXPECT_EQ(station.Read("horloge"), "local\r\n");
  EXPECT_NE(local_23, "");
}

// A run stopped after the set-aside but before "horloge" was rewritten: the next
// start does the change again and finds only the day it had started, still empty.
TEST(ClockChangeAtARestart, AChangeCutShortIsFinishedAtTheNextStartWithoutASecondCopy) {
  ASSERT_TRUE(testing::TimeZoneKnown(Tokyo));
  StationFolder station;
  const std::string fresh = [] {
    std::string day;
    for (int hour = 0; hour < 24; ++hour) day += std::to_string(hour) + ";?\r\n";
    return day;
  }();
  const std::string local_day = fresh.substr(0, fresh.find("8;?")) + "8;17\r\n" + fresh.substr(fresh.find("9;?"));
  station.Write("23122003.local", local_day);
  station.Write("23122003.sta", fresh);
  station.Write("sauve", "23122003\r\n");
  station.Run(Tokyo, "2003-12-23T10:30:00", 10 * 60, true);
  EXPECT_EQ(station.Read("horloge"), "UT\r\n");
  EXPECT_EQ(station.Read("23122003.local"), local_day);
  EXPECT_FALSE(station.Has("23122003-2.local"));
}

}  // namespace
}  // namespace quarne
