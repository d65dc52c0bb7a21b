#include "files/monthly_report.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "files/files_test_support.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::LocalTime;
using testing::SplitCrLfLines;

const std::string HeaderHours =
    "| 00h| 01h| 02h| 03h| 04h| 05h| 06h| 07h| 08h| 09h| 10h| 11h| 12h| 13h| 14h| 15h| 16h| 17h| 18h| 19h|"
    " 20h| 21h| 22h| 23h|";

std::string MissingDayRow(const std::string& day) {
  std::string row = " " + day + "|";
  for (int hour = 0; hour < 24; ++hour) row += "??? |";
  return row;
}

class MonthlyReport : public testing::StationFolder {
 protected:
  std::vector<std::string> BuildAndRead(const std::string& name) {
    BuildMonthlyReport();
    const std::string bytes = Read(name);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    return SplitCrLfLines(bytes);
  }
};

TEST_F(MonthlyReport, HeaderAndThirtyOneRowsOfMissingDays) {
  const auto report = BuildAndRead("RMOB0103.txt");
  ASSERT_EQ(report.size(), 32u);
  EXPECT_EQ(report[0], "jan" + HeaderHours);
  EXPECT_EQ(report[1], MissingDayRow("01"));
  EXPECT_EQ(report[31], MissingDayRow("31"));
  EXPECT_EQ(Files(), std::vector<std::string>{"RMOB0103.txt"});
}

TEST_F(MonthlyReport, AbbreviationAndNameOfEveryMonth) {
  const char* abbreviations[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                 "jul", "aug", "sep", "oct", "nov", "dec"};
  for (int month = 1; month <= 12; ++month) {
    SCOPED_TRACE(month);
    StartMachine(LocalTime(month == 12 ? 1999 : 2003, month, 15, 12, 0, 0));
    const std::string name = std::string("RMOB") + (month < 10 ? "0" : "") + std::to_string(month) +
                             (month == 12 ? "99" : "03") + ".txt";
    EXPECT_EQ(BuildAndRead(name)[0], abbreviations[month - 1] + HeaderHours);
  }
}

TEST_F(MonthlyReport, ThirtyOneRowsWhateverTheMonth) {
  StartMachine(LocalTime(2003, 2, 10, 8, 0, 0));
  Write("28022003.sta", DayFileBytes({{0, "1"}}));
  Write("29022003.sta", DayFileBytes({{0, "2"}}));  // no such day, but the name is read like any
  const auto report = BuildAndRead("RMOB0203.txt");
  ASSERT_EQ(report.size(), 32u);
  EXPECT_EQ(report[28].substr(0, 9), " 28| 1  |");
  EXPECT_EQ(report[29].substr(0, 9), " 29| 2  |");
  EXPECT_EQ(report[30], MissingDayRow("30"));
  EXPECT_EQ(report[31], MissingDayRow("31"));
}

std::string UnknownCells(int n) {
  std::string cells;
  for (int i = 0; i < n; ++i) cells += "??? |";
  return cells;
}

TEST_F(MonthlyReport, EveryCellWidthAndAnythingButOneToFourDigitsUnknown) {
  Write("07012003.sta", CrLfLines({"0;?", "1;5", "2;42", "3;123", "4;1234", "5;12345", "6;", "7", "8;a;b",
                                   "9;??", "", "11;0"}));
  const auto report = BuildAndRead("RMOB0103.txt");
  EXPECT_EQ(report[7], " 07|??? | 5  | 42 |123 |1234|??? |??? |??? |??? |??? |??? | 0  |" + UnknownCells(12));
}

TEST_F(MonthlyReport, ShorterAndLongerDayFilesGiveTwentyFourCells) {
  Write("02012003.sta", CrLfLines({"0;3", "1;?", "2;10"}));
  std::vector<std::string> long_day = testing::DayLines({{23, "9"}});
  long_day.push_back("24;1");
  long_day.push_back("25");
  Write("03012003.sta", CrLfLines(long_day));
  Write("04012003.sta", "");
  Write("06012003.sta", "0;1\n1;22");  // LF alone, no final line end
  const auto report = BuildAndRead("RMOB0103.txt");
  EXPECT_EQ(report[2], " 02| 3  |??? | 10 |" + UnknownCells(21));
  EXPECT_EQ(report[3].substr(report[3].size() - 15), "??? |??? | 9  |") << "lines past the 24th are no hours";
  EXPECT_EQ(report[3].size(), 124u);
  EXPECT_EQ(report[4], " 04|" + UnknownCells(24)) << "an empty file gives unknown hours";
  EXPECT_EQ(report[6], " 06| 1  | 22 |" + UnknownCells(22));
}

TEST_F(MonthlyReport, GeneratedMonthHasEveryRowAlignedWithTheHeader) {
  std::mt19937 random(2003);
  std::uniform_int_distribution<int> digits(0, 4);
  for (int day = 1; day <= 31; day += (day == 12 ? 2 : 1)) {  // the 13th stays missing
    std::map<int, std::string> counts;
    for (int hour = 0; hour < 24; ++hour) {
      const int length = digits(random);
      counts[hour] = length == 0 ? "?" : std::to_string(std::uniform_int_distribution<int>(
                                             length == 1 ? 0 : static_cast<int>(std::pow(10, length - 1)),
                                             static_cast<int>(std::pow(10, length)) - 1)(random));
    }
    Write((day < 10 ? "0" : "") + std::to_string(day) + "012003.sta", DayFileBytes(counts));
  }
  const auto report = BuildAndRead("RMOB0103.txt");
  ASSERT_EQ(report.size(), 32u);
  std::vector<std::size_t> header_bars;
  for (std::size_t i = 0; i < report[0].size(); ++i) {
    if (report[0][i] == '|') header_bars.push_back(i);
  }
  ASSERT_EQ(header_bars.size(), 25u);
  for (std::size_t row = 0; row < report.size(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(report[row].size(), 124u);
    std::vector<std::size_t> bars;
    for (std::size_t i = 0; i < report[row].size(); ++i) {
      if (report[row][i] == '|') bars.push_back(i);
    }
    EXPECT_EQ(bars, header_bars);
  }
  EXPECT_EQ(report[13], MissingDayRow("13"));
}

TEST_F(MonthlyReport, ReplacesTheReportOfTheMonth) {
  Write("RMOB0103.txt", "an older build\r\n");
  Write("05012003.sta", DayFileBytes({{10, "77"}}));
  const auto report = BuildAndRead("RMOB0103.txt");
  EXPECT_EQ(report[5].substr(4 + 10 * 5, 5), " 77 |");
  EXPECT_EQ(Files(), (std::vector<std::string>{"05012003.sta", "RMOB0103.txt"}));
}

using MonthlyReportDeathTest = MonthlyReport;

TEST_F(MonthlyReportDeathTest, DayFileThatOpensButCannotBeReadIsError100) {
  std::filesystem::create_directory(folder / "09012003.sta");
  Write("RMOB0103.txt", "the last build\r\n");
  EXPECT_EXIT(BuildMonthlyReport(), ::testing::ExitedWithCode(100),
              "Runtime error 100: Disk read error: 09012003.sta");
  EXPECT_EQ(Read("RMOB0103.txt"), "the last build\r\n");
}

}  // namespace
}  // namespace quarne
