#include "control/hour_change.h"

#include "files/day_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files_test_support.h"
#include "files/monthly_report.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::DayLines;
using testing::LocalTime;
using testing::SplitCrLfLines;

const std::string FreshDay =
    "0;?\r\n1;?\r\n2;?\r\n3;?\r\n4;?\r\n5;?\r\n6;?\r\n7;?\r\n8;?\r\n9;?\r\n10;?\r\n11;?\r\n"
    "12;?\r\n13;?\r\n14;?\r\n15;?\r\n16;?\r\n17;?\r\n18;?\r\n19;?\r\n20;?\r\n21;?\r\n22;?\r\n23;?\r\n";

class DayFile : public testing::StationFolder {
 protected:
  void StartDay(const std::string& sauve = "") { Write("sauve", sauve); }
};

TEST_F(DayFile, FirstStartOfADayCreatesTheFileAndSauve) {
  StartDay("01012003\r\n");
  StartHour(state);
  EXPECT_EQ(Read("05012003.sta"), FreshDay);
  EXPECT_EQ(Read("sauve"), "05012003\r\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"05012003.sta", "sauve"}))
      << "no file for the days in between, no raw files while recording is off";
  EXPECT_EQ(state.day.DayStamp, "05012003");
  EXPECT_EQ(state.day.DayPrefix, "050103");
  EXPECT_EQ(state.day.DayFile, "05012003.sta");
  EXPECT_EQ(state.day.BackupFile, "05012003.$$$");
  EXPECT_EQ(state.raw.RawFile, "05010310.RAW");
  EXPECT_EQ(state.raw.EchoIndexFile, "05010310.NDX");
  EXPECT_EQ(state.day.DateBanner, "Sunday junuary 05 2003");
  EXPECT_EQ(state.hour.CurrentHour, 10);
  EXPECT_EQ(state.hour.ClockHour, 10) << "the hour start's clock read is the latest one";
  EXPECT_EQ(state.hour.EchoCount, 0);
}

TEST_F(DayFile, NewDayReplacesAnOldFileOfTheSameName) {
  StartDay("");
  Write("05012003.sta", DayFileBytes({{3, "12"}}));
  StartHour(state);
  EXPECT_EQ(Read("05012003.sta"), FreshDay);
  EXPECT_EQ(Read("sauve"), "05012003\r\n");
}

TEST_F(DayFile, SecondStartTheSameDayResumesTheHoursCount) {
  for (const std::string sauve : {"05012003\r\n", "05012003\n", "05012003"}) {
    SCOPED_TRACE(sauve);
    StartDay(sauve);
    const std::string day = DayFileBytes({{3, "12"}, {10, "7"}});
    Write("05012003.sta", day);
    state.hour.EchoCount = 0;
    StartHour(state);
    EXPECT_EQ(state.hour.EchoCount, 7);
    EXPECT_EQ(Read("05012003.sta"), day);
    EXPECT_EQ(Read("sauve"), sauve);
  }
}

TEST_F(DayFile, UpdateWritesTheCurrentHourInItsPlace) {
  const struct {
    int hour;
    int count;
  } cases[] = {{0, 4}, {23, 31}, {9, 14}, {10, 0}, {12, 12345}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hour);
    Write("05012003.sta", DayFileBytes({{5, "8"}}));
    state.day.DayFile = "05012003.sta";
    state.hour.CurrentHour = static_cast<std::int16_t>(c.hour);
    state.hour.EchoCount = static_cast<std::int16_t>(c.count);
    WriteCountToDayFile(state.day, state.hour);
    EXPECT_EQ(Read("05012003.sta"), DayFileBytes({{5, "8"}, {c.hour, std::to_string(c.count)}}));
  }
  Write("05012003.sta", FreshDay);
  state.hour.CurrentHour = 0;
  state.hour.EchoCount = 4;
  WriteCountToDayFile(state.day, state.hour);
  EXPECT_EQ(Read("05012003.sta").substr(0, 10), "0;4\r\n1;?\r\n");
  state.hour.CurrentHour = 23;
  state.hour.EchoCount = 31;
  WriteCountToDayFile(state.day, state.hour);
  const std::string day = Read("05012003.sta");
  EXPECT_EQ(day.substr(day.size() - 13), "22;?\r\n23;31\r\n");
}

TEST_F(DayFile, UpdateRepairsShortFilesAndDropsExtraLines) {
  std::vector<std::string> twenty = DayLines({{2, "6"}});
  twenty.resize(20);
  std::vector<std::string> thirty = DayLines({{2, "6"}});
  for (int extra = 24; extra < 30; ++extra) thirty.push_back(std::to_string(extra) + ";9");
  std::vector<std::string> holes = DayLines({{2, "6"}});
  holes[7] = "";
  holes[8] = "odd line kept";
  const struct {
    const char* what;
    std::string bytes;
    int hour;
  } cases[] = {
      {"20 lines", CrLfLines(twenty), 4},
      {"20 lines, the hour among the missing ones", CrLfLines(twenty), 21},
      {"30 lines", CrLfLines(thirty), 4},
      {"an empty line and an odd one", CrLfLines(holes), 4},
      {"lines ended by LF alone", "0;?\n1;?\n2;6\n", 4},
      {"no final line end", "0;?\r\n1;?\r\n2;6", 4},
      {"empty file", "", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("05012003.sta", c.bytes);
    state.day.DayFile = "05012003.sta";
    state.hour.CurrentHour = static_cast<std::int16_t>(c.hour);
    state.hour.EchoCount = 3;
    WriteCountToDayFile(state.day, state.hour);
    std::vector<std::string> expected = DayLines({{c.hour, "3"}});
    if (c.bytes.find("2;6") != std::string::npos) expected[2] = "2;6";
    if (std::string(c.what).find("odd") != std::string::npos) expected[8] = "odd line kept";
    EXPECT_EQ(Read("05012003.sta"), CrLfLines(expected));
  }
}

TEST_F(DayFile, ResetBacksTheDayUpAndStartsItAfresh) {
  StartDay("05012003\r\n");
  Write("05012003.$$$", "an earlier backup\r\n");
  const std::string day = DayFileBytes({{3, "12"}, {10, "7"}});
  Write("05012003.sta", day);
  StartHour(state);
  state.hour.EchoCount = 9;  // counted since the hour started, not yet written
  ResetDayFile(state);
  EXPECT_EQ(Read("05012003.$$$"), day);
  EXPECT_EQ(Read("05012003.sta"), DayFileBytes({{10, "0"}}));
  EXPECT_EQ(state.hour.EchoCount, 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"05012003.$$$", "05012003.sta", "sauve"}));
}

TEST_F(DayFile, BackupCopiesLineByLineWithCrLf) {
  StartDay("05012003\r\n");
  Write("05012003.sta", "0;?\n1;5\nodd");
  StartHour(state);
  ResetDayFile(state);
  EXPECT_EQ(Read("05012003.$$$"), "0;?\r\n1;5\r\nodd\r\n");
}

TEST_F(DayFile, MidnightWritesHour23IntoThePreviousDaysFile) {
  StartMachine(LocalTime(2003, 1, 5, 23, 30, 0));
  StartDay();
  StartHour(state);
  ASSERT_EQ(state.hour.CurrentHour, 23);
  state.hour.EchoCount = 5;

  // The change of hour as the acquisition loop makes it.
  StartMachine(LocalTime(2003, 1, 6, 0, 0, 5));
  WriteCountToDayFile(state.day, state.hour);
  BuildMonthlyReport();
  StartHour(state);
  state.hour.EchoCount = 0;

  EXPECT_EQ(Read("05012003.sta"), DayFileBytes({{23, "5"}}));
  EXPECT_EQ(Read("06012003.sta"), FreshDay);
  EXPECT_EQ(Read("sauve"), "06012003\r\n");
  EXPECT_EQ(state.hour.CurrentHour, 0);
  const auto report = SplitCrLfLines(Read("RMOB0103.txt"));
  ASSERT_EQ(report.size(), 32u);
  EXPECT_EQ(report[5].substr(report[5].size() - 10), "??? | 5  |");
  EXPECT_EQ(report[6], " 06|??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |??? |"
                       "??? |??? |??? |??? |??? |??? |??? |??? |")
      << "the new day's file does not exist yet when the report is built";
}

TEST_F(DayFile, MidnightAtTheEndOfAMonthBuildsTheNewMonthsReport) {
  StartMachine(LocalTime(2003, 1, 31, 23, 10, 0));
  StartDay();
  StartHour(state);
  state.hour.EchoCount = 2;
  StartMachine(LocalTime(2003, 2, 1, 0, 0, 1));
  WriteCountToDayFile(state.day, state.hour);
  BuildMonthlyReport();
  StartHour(state);
  EXPECT_EQ(Read("31012003.sta"), DayFileBytes({{23, "2"}}));
  EXPECT_TRUE(Exists("RMOB0203.txt"));
  EXPECT_FALSE(Exists("RMOB0103.txt"));
  EXPECT_EQ(Read("RMOB0203.txt").substr(0, 4), "feb|");
}

TEST_F(DayFile, DateTextsAndShortYears) {
  const struct {
    DosDate date;
    const char *stamp, *prefix, *report;
  } cases[] = {
      {{1999, 12, 31, 5}, "31121999", "311299", "RMOB1299.txt"},
      {{2003, 1, 5, 0}, "05012003", "050103", "RMOB0103.txt"},
      {{2000, 2, 29, 2}, "29022000", "290200", "RMOB0200.txt"},
      {{2010, 10, 10, 0}, "10102010", "101010", "RMOB1010.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stamp);
    BuildDateTexts(state.day, c.date);
    EXPECT_EQ(state.day.DayStamp, c.stamp);
    EXPECT_EQ(state.day.DayPrefix, c.prefix);
    EXPECT_EQ(state.day.DayFile, std::string(c.stamp) + ".sta");
    EXPECT_EQ(state.day.BackupFile, std::string(c.stamp) + ".$$$");
    EXPECT_EQ(state.day.MonthlyReport, c.report);
  }
}

TEST_F(DayFile, ShortYearNamesTheRawFilesOfTheHour) {
  StartMachine(LocalTime(1999, 12, 31, 7, 0, 0));
  StartDay();
  state.settings.RawRecording = true;
  StartHour(state);
  EXPECT_EQ(state.raw.RawFile, "31129907.RAW");
  EXPECT_TRUE(Exists("31129907.RAW"));
  EXPECT_TRUE(Exists("31129907.NDX"));
  EXPECT_TRUE(Exists("31121999.sta"));
}

TEST_F(DayFile, ExitUpdateSkipsTheDayFileOnlyForQuitKeysWithBurstUpToOne) {
  const struct {
    std::uint8_t key;
    std::int16_t burst;
    bool always_write;
    bool written;
  } cases[] = {
      {27, 0, false, false}, {45, 1, false, false}, {16, -4, false, false}, {27, 2, false, true},
      {16, 5, false, true},  {32, 0, false, true},  {0, 0, false, true},    {27, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.key));
    SCOPED_TRACE(c.burst);
    std::filesystem::remove(folder / "RMOB0103.txt");
    Write("05012003.sta", FreshDay);
    state.day.DayFile = "05012003.sta";
    state.hour.CurrentHour = 10;
    state.hour.EchoCount = 6;
    state.input.KeyCode = c.key;
    state.settings.BurstLine = c.burst;
    ExitDayFileUpdate(state, c.always_write);
    EXPECT_EQ(Read("05012003.sta"), c.written ? DayFileBytes({{10, "6"}}) : FreshDay);
    std::string expected_start = " 05|";
    for (int hour = 0; hour < 10; ++hour) expected_start += "??? |";
    expected_start += c.written ? " 6  |" : "??? |";
    EXPECT_EQ(SplitCrLfLines(Read("RMOB0103.txt"))[5].substr(0, expected_start.size()), expected_start)
        << "the report is rebuilt in every case";
  }
}

TEST_F(DayFile, StartHourBringsTheScreenUpToDate) {
  StartDay("05012003\r\n");
  Write("05012003.sta", DayFileBytes({{10, "7"}}));
  SetColor(Red);
  Line(200, 200, 200, 200);
  StartHour(state);
  EXPECT_TRUE(testing::TextShows(110, 75, "Acquisition without recording in RAW file", Black, LightGrey));
  EXPECT_TRUE(testing::TextShows(34, 75, "STATUS :", Black, LightGrey));
  EXPECT_TRUE(testing::TextShows(325, 250, "Flux       : ", Black, LightGrey));
  EXPECT_TRUE(testing::TextShows(325, 330, "Detected Echoe(s) : 7", Black, LightGrey));
  for (int y = 405; y <= 455; y += 10) EXPECT_TRUE(testing::PixelsEqual(30, y, 32, y, Black)) << y;
  EXPECT_EQ(GetPixel(200, 200), Red) << "the main panels are redrawn only at hour 0";

  StartMachine(LocalTime(2003, 1, 5, 0, 15, 0));
  Write("05012003.sta", FreshDay);
  SetColor(Red);
  Line(200, 200, 200, 200);
  StartHour(state);
  EXPECT_EQ(GetPixel(200, 200), Cyan);
}

using DayFileDeathTest = DayFile;

TEST_F(DayFileDeathTest, MissingFilesStopWithError2) {
  EXPECT_EXIT(StartHour(state), ::testing::ExitedWithCode(2), "Runtime error 2: File not found: sauve");
  StartDay("05012003\r\n");
  EXPECT_EXIT(StartHour(state), ::testing::ExitedWithCode(2), "Runtime error 2: File not found: 05012003.sta")
      << "a day file that vanished while sauve names the day";
  state.day.DayFile = "05012003.sta";
  EXPECT_EXIT(WriteCountToDayFile(state.day, state.hour), ::testing::ExitedWithCode(2),
              "Runtime error 2: File not found: 05012003.sta");
  EXPECT_EXIT(ResetDayFile(state), ::testing::ExitedWithCode(2), "Runtime error 2: File not found: 05012003.sta");
}

}  // namespace
}  // namespace quarne
