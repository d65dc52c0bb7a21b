#include "files/month_counts_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "files/files_test_support.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::TempFolder;
using testing::WriteFile;

TEST(MonthCountsFile, DaysInEachMonthAndLeapYears) {
  struct Case {
    int month, year, days;
  };
  const Case cases[] = {{1, 2003, 31}, {2, 2003, 28}, {2, 2004, 29}, {2, 1900, 28}, {2, 2000, 29},
                        {2, 2100, 28}, {4, 2026, 30}, {6, 2026, 30}, {9, 2026, 30}, {11, 2026, 30},
                        {7, 2026, 31}, {8, 2026, 31}, {12, 2026, 31}, {0, 2026, 0}, {13, 2026, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(DaysInMonth(c.month, c.year), c.days) << c.month << "/" << c.year;
  }
}

class MonthOfDayFiles : public ::testing::Test {
 protected:
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(folder / name, bytes); }
  TempFolder folder{true};
};

TEST_F(MonthOfDayFiles, NoDayFilesNoCounts) {
  const MonthCounts counts = ReadMonthCounts(4, 2026);
  EXPECT_EQ(counts.month, 4);
  EXPECT_EQ(counts.year, 2026);
  EXPECT_EQ(counts.days_in_month, 30);
  for (const auto& day : counts.hours) {
    for (const auto& hour : day) EXPECT_FALSE(hour);
  }
}

TEST_F(MonthOfDayFiles, EachLineGivesItsHourOrNothing) {
  Write("07012003.sta", CrLfLines({"0;?", "1;5", "2;42", "3;0", "4;1234", "5;", "", "7;12a", "8;-1", "9;+3",
                                   "10;??", "11;0012", "12", "13;7"}));
  const MonthCounts counts = ReadMonthCounts(1, 2003);
  const auto& day = counts.hours[6];
  const std::vector<std::optional<int>> expected = {
      std::nullopt, 5,           42,           0,  1234,         std::nullopt, std::nullopt, std::nullopt,
      std::nullopt, std::nullopt, std::nullopt, 12, std::nullopt, 7,            std::nullopt, std::nullopt,
      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
  EXPECT_EQ(std::vector<std::optional<int>>(day.begin(), day.end()), expected);
}

TEST_F(MonthOfDayFiles, LfLinesAndLinesPastTheTwentyFourthLikeTheDayReader) {
  std::string lf;
  for (int hour = 0; hour < 26; ++hour) lf += std::to_string(hour) + ";" + std::to_string(hour * 10) + "\n";
  Write("01012003.sta", lf);
  const MonthCounts counts = ReadMonthCounts(1, 2003);
  const auto& day = counts.hours[0];
  for (int hour = 0; hour < 24; ++hour) EXPECT_EQ(day[static_cast<std::size_t>(hour)], hour * 10);
}

TEST_F(MonthOfDayFiles, EveryDayOfTheMonthAndNoneAfter) {
  for (const std::string day : {"01", "15", "28", "29", "30", "31"}) {
    Write(day + "022003.sta", DayFileBytes({{0, day}}));
  }
  Write("01032003.sta", DayFileBytes({{0, "99"}}));
  Write("28022004.sta", DayFileBytes({{0, "99"}}));
  const MonthCounts counts = ReadMonthCounts(2, 2003);
  EXPECT_EQ(counts.days_in_month, 28);
  EXPECT_EQ(counts.hours[0][0], 1);
  EXPECT_EQ(counts.hours[14][0], 15);
  EXPECT_EQ(counts.hours[27][0], 28);
  for (int day = 29; day <= 31; ++day) EXPECT_FALSE(counts.hours[static_cast<std::size_t>(day - 1)][0]) << day;
  EXPECT_FALSE(counts.hours[1][0]);

  Write("29022004.sta", DayFileBytes({{0, "29"}}));
  const MonthCounts leap = ReadMonthCounts(2, 2004);
  EXPECT_EQ(leap.days_in_month, 29);
  EXPECT_EQ(leap.hours[27][0], 99);
  EXPECT_EQ(leap.hours[28][0], 29);
}

}  // namespace
}  // namespace quarne
