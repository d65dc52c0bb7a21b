// The block end's hour bookkeeping: the clock read every ClockPollBlocks blocks, the
// change of hour, midnight and the end of a month. Every block of the box counts one
// echo, so an hour's count is the number of blocks it was given.

#include <gtest/gtest.h>

#include "control/station_scenario.h"
#include "support/golden_text.h"

namespace quarne::testing {
namespace {

ScenarioRun RunAcrossChange(const Station& station, const std::string& start, int clock_poll_blocks) {
  Settings settings;
  settings.clock_poll_blocks = std::to_string(clock_poll_blocks);
  station.Write("QNC.CFG", ConfigText(settings));
  const std::string box = station.Box("box.bin", EchoEveryBlockBytes());
  return station.Run(start, "4.5 close\n", {"1=" + box});
}

TEST(ChangeOfHour, EveryBlockReadsTheClockWithClockPollBlocksZero) {
  Station station;
  const ScenarioRun run = RunAcrossChange(station, "2003-01-05T10:59:58", 0);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string day = station.Read("05012003.sta");
  const int hour10 = std::stoi(HourCount(day, 10));
  // About 13 blocks of 76.5 ms fit between the power-on delay and 11:00.
  EXPECT_GE(hour10, 10);
  EXPECT_LE(hour10, 16);
  EXPECT_NE(hour10 % 10, 0) << "noticed at once, not at a tenth block";
  // The new hour starts at 0 and the close writes what it counted.
  const int hour11 = std::stoi(HourCount(day, 11));
  EXPECT_GE(hour11, 20);
  EXPECT_EQ(HourCount(day, 9), "?");
  EXPECT_EQ(HourCount(day, 12), "?");
  const std::string report = station.Read("RMOB0103.txt");
  EXPECT_TRUE(CellShowsCount(report, 5, 10, HourCount(day, 10)));
  EXPECT_TRUE(CellShowsCount(report, 5, 11, HourCount(day, 11)));
  EXPECT_TRUE(TextMatchesGolden("control", "block_end-clock_every_block-RMOB0103.txt", report));
}

TEST(ChangeOfHour, ClockPollBlocksTenNoticesItAtTheTenthBlock) {
  Station station;
  const ScenarioRun run = RunAcrossChange(station, "2003-01-05T10:59:58", 10);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string day = station.Read("05012003.sta");
  // The clock is read after blocks 10 and 20; the blocks after 11:00 up to the 20th
  // still count to hour 10.
  EXPECT_EQ(HourCount(day, 10), "20");
  EXPECT_GE(std::stoi(HourCount(day, 11)), 10);
}

TEST(ChangeOfHour, MidnightWritesHour23IntoTheDayThatEnded) {
  Station station;
  const ScenarioRun run = RunAcrossChange(station, "2003-01-05T23:59:58", 0);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string old_day = station.Read("05012003.sta");
  EXPECT_GE(std::stoi(HourCount(old_day, 23)), 10);
  EXPECT_EQ(HourCount(old_day, 0), "?");
  const std::string new_day = station.Read("06012003.sta");
  ASSERT_EQ(SplitCrLfLines(new_day).size(), 24u);
  EXPECT_GE(std::stoi(HourCount(new_day, 0)), 20);
  EXPECT_EQ(HourCount(new_day, 23), "?");
  EXPECT_EQ(station.Read("sauve"), "06012003\r\n");
  const std::string report = station.Read("RMOB0103.txt");
  EXPECT_TRUE(CellShowsCount(report, 5, 23, HourCount(old_day, 23)));
  EXPECT_TRUE(CellShowsCount(report, 6, 0, HourCount(new_day, 0)));
  EXPECT_TRUE(TextMatchesGolden("control", "block_end-midnight-RMOB0103.txt", report));
}

TEST(ChangeOfHour, LastHourOfAMonthReachesItsReportAndTheNewMonthsIsBuilt) {
  Station station;
  const ScenarioRun run = RunAcrossChange(station, "2003-01-31T23:59:58", 0);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string last_day = station.Read("31012003.sta");
  EXPECT_GE(std::stoi(HourCount(last_day, 23)), 10);
  const std::string january = station.Read("RMOB0103.txt");
  ASSERT_EQ(SplitCrLfLines(january).size(), 32u) << "January's report is built after its last hour";
  EXPECT_TRUE(CellShowsCount(january, 31, 23, HourCount(last_day, 23)));
  EXPECT_TRUE(TextMatchesGolden("control", "block_end-month_end-RMOB0103.txt", january));
  const std::string report = station.Read("RMOB0203.txt");
  ASSERT_EQ(SplitCrLfLines(report).size(), 32u);
  EXPECT_EQ(report.substr(0, 9), "feb| 00h|");
  EXPECT_TRUE(CellShowsCount(report, 1, 0, HourCount(station.Read("01022003.sta"), 0)));
  EXPECT_EQ(TableCell(report, 2, 0), "??? ");
  EXPECT_TRUE(TextMatchesGolden("control", "block_end-month_end-RMOB0203.txt", report));
}

}  // namespace
}  // namespace quarne::testing
