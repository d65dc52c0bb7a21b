// A damaged day file reads alike in every output the station makes of it: the day's
// counts, the chart and the resumed count, RMOBMMYY.txt, the upload file, the status
// JSON and the colorgramme; and the station leaves the file as it found it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "control/hour_change.h"
#include "control/snapshot_publication.h"
#include "files/colorgramme.h"
#include "files/colorgramme_scale.h"
#include "files/day_file.h"
#include "files/files_test_support.h"
#include "files/month_counts_file.h"
#include "files/monthly_report.h"
#include "files/network_report_file.h"
#include "status_page/status_json.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::DayLines;
using testing::LocalTime;

constexpr int RunningHour = 3;  // the station's hour in these runs: the status page shows it live
constexpr std::size_t CellWidth = 5;  // four characters and the "|"

// The row of day 5 in a table whose rows start " DD|".
std::string DayFiveRow(const std::string& table) {
  const std::size_t start = table.find("\n 05|");
  EXPECT_NE(start, std::string::npos);
  std::string row = table.substr(start + 1, table.find('\n', start + 1) - start - 1);
  if (row.ends_with('\r')) row.pop_back();
  return row;
}

std::string CellOf(const std::string& row, int hour) {
  return row.substr(4 + CellWidth * static_cast<std::size_t>(hour), 4);
}

// The cell's count when it shows one: its digits, the blanks around them aside.
std::optional<int> CountInCell(const std::string& cell) {
  const std::size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
  if (first == std::string::npos) return std::nullopt;
  return WholeCount(std::string_view(cell).substr(first, last - first + 1));
}

// The 24 entries of "today" in status.json, each a number or null.
std::array<std::string, HoursPerDay> TodayOfJson(const std::string& json) {
  std::array<std::string, HoursPerDay> hours;
  std::size_t at = json.find('[', json.find("\"today\""));
  for (std::string& hour : hours) {
    const std::size_t end = json.find_first_of(",]", at + 1);
    hour = json.substr(at + 1, end - at - 1);
    hour.erase(0, hour.find_first_not_of(' '));
    at = end;
  }
  return hours;
}

std::string WithCrOnly(std::string bytes) {
  std::erase(bytes, '\n');
  return bytes;
}

struct Damage {
  const char* what;
  std::string day_file;
  int hour;                   // the hour the damage is in
  std::optional<int> count;   // what every output gives for it
  int highest;                // the day's highest count, which scales the chart
};

class DamagedDayFile : public testing::StationFolder {
 protected:
  void SetUp() override {
    StartMachine(LocalTime(2003, 1, 5, RunningHour, 30, 0));
    PublishOn(board);
    Write("sauve", "05012003\r\n");
  }
  void TearDown() override { PublishOn(nullptr); }

  std::shared_ptr<SnapshotBoard> board = std::make_shared<SnapshotBoard>();
};

TEST_F(DamagedDayFile, EveryOutputReadsItAlikeAndNoneRewritesIt) {
  std::vector<std::string> missing_line = DayLines({{9, "8"}, {11, "6"}});
  missing_line.erase(missing_line.begin() + 10);  // hour 11's line stands where hour 10's should
  const Damage damages[] = {
      {"hour 10 reads 12a, and a 25th line 24;99", DayFileBytes({{10, "12a"}, {5, "7"}}) + "24;99\r\n", 10,
       std::nullopt, 7},
      {"a line missing: the lines after it move up an hour", CrLfLines(missing_line), 10, 6, 8},
      {"the file ends after hour 19", DayFileBytes({{4, "6"}}, 20), 21, std::nullopt, 6},
      {"a negative count in the running hour", DayFileBytes({{RunningHour, "-3"}, {8, "2"}}), RunningHour,
       std::nullopt, 2},
      {"a count above 9999", DayFileBytes({{10, "12345"}, {11, "9999"}}), 10, std::nullopt, 9999},
      {"CR-only line ends: one line", WithCrOnly(DayFileBytes({{0, "5"}, {10, "4"}})), 10, std::nullopt, 5},
      {"a line with spaces", DayFileBytes({{10, " 12"}, {12, "12 "}, {RunningHour, "40"}}), 12, std::nullopt, 40},
      {"an undamaged hour", DayFileBytes({{10, "80"}}), 10, 80, 80},
  };
  StationRecord station;
  station.observer = "Dupont";
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    Write("05012003.sta", d.day_file);
    state = StationState{};
    StartHour(state);
    PublishSnapshot(state);
    BuildMonthlyReport();

    const DayCounts day = ReadDayCounts("05012003.sta");
    const MonthCounts month = ReadMonthCounts(1, 2003);
    const RgbImage colorgramme = RenderColorgramme(month, station, 5);
    const std::string report = DayFiveRow(Read("RMOB0103.txt"));
    const std::string upload = DayFiveRow(NetworkReportBytes(month, station, "QUARNE"));
    const StationSnapshot snapshot = board->figures.Read([](const StationSnapshot& s) { return s; });
    PageFacts facts;
    facts.snapshot_age_s = 0.0;
    const auto json = TodayOfJson(StatusJson(snapshot, facts));

    EXPECT_EQ(day.hours[static_cast<std::size_t>(d.hour)].known(), d.count);
    EXPECT_EQ(day.highest, d.highest);
    EXPECT_DOUBLE_EQ(state.chart.ChartScale, std::max(1.0, d.highest / 50.0))
        << "the chart's scale is the day's highest";
    EXPECT_EQ(state.hour.EchoCount, day.hours[RunningHour].known().value_or(0)) << "the resumed count";
    EXPECT_EQ(report.size(), 4 + CellWidth * HoursPerDay) << report;
    EXPECT_EQ(upload.size(), 4 + CellWidth * HoursPerDay) << upload;
    for (int hour = 0; hour < HoursPerDay; ++hour) {
      SCOPED_TRACE("hour " + std::to_string(hour));
      const std::optional<int> count = day.hours[static_cast<std::size_t>(hour)].known();
      EXPECT_EQ(CountInCell(CellOf(report, hour)), count) << CellOf(report, hour);
      EXPECT_EQ(CountInCell(CellOf(upload, hour)), count) << CellOf(upload, hour);
      if (!count) {
        EXPECT_EQ(CellOf(report, hour), CellOf(upload, hour)) << "one unknown cell";
      }
      EXPECT_EQ(month.hours[4][static_cast<std::size_t>(hour)], count);
      const PixelBox cell = ColorgrammeCellBox(5, hour);
      EXPECT_EQ(PixelAt(colorgramme, cell.x + 2, cell.y + 2),
                ColorgrammeCellColour(count, ColorgrammeScaleTop(month)));
      const std::string shown = hour == RunningHour ? std::to_string(state.hour.EchoCount)  // live
                                                    : count ? std::to_string(*count) : "null";
      EXPECT_EQ(json[static_cast<std::size_t>(hour)], shown);
    }
    EXPECT_EQ(Read("05012003.sta"), d.day_file) << "read, never repaired, before the hour is counted";
  }
}

}  // namespace
}  // namespace quarne
