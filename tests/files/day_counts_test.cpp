#include <gtest/gtest.h>

#include <map>
#include <string>

#include "files/day_file.h"
#include "files/files_test_support.h"
#include "support/test_support.h"

namespace quarne {
namespace {

std::string DayFile(const std::map<int, std::string>& counts, int lines = 24) {
  return testing::DayFileBytes(counts, lines);
}

class DayCountsTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::FreshHeadlessMachine(); }
  DayCounts Read(const std::string& day_file) {
    testing::WriteFile(folder / "05012003.sta", day_file);
    return ReadDayCounts("05012003.sta");
  }
  testing::TempFolder folder{true};
};

TEST_F(DayCountsTest, EachHourHasTheCountOfItsLine) {
  const struct {
    std::string day;
    int hour, count;
  } cases[] = {
      {DayFile({{10, "7"}}), 10, 7}, {DayFile({{3, "12"}}), 3, 12},  {DayFile({{23, "9999"}}), 23, 9999},
      {DayFile({}), 10, 0},          {DayFile({{10, "7"}}, 5), 10, 0}, {"", 0, 0},
      {DayFile({{10, "4x"}}), 10, 0}, {DayFile({{10, "-3"}}), 10, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(Read(c.day).hours[static_cast<std::size_t>(c.hour)].count, c.count);
  }
}

TEST_F(DayCountsTest, UnknownHoursAndTheHighestOfEveryLine) {
  std::string day = DayFile({{2, "1?"}, {5, "60"}});
  day += "24;80\r\n";  // past the 24th line: no bar, but it still sets the day's scale
  const DayCounts counts = Read(day);
  EXPECT_TRUE(counts.hours[0].unknown);
  EXPECT_TRUE(counts.hours[2].unknown);
  EXPECT_EQ(counts.hours[2].count, 0);
  EXPECT_FALSE(counts.hours[5].unknown);
  EXPECT_EQ(counts.highest, 80);
}

TEST(DayFileLines, CountTextsTakeFourCharactersAfterTheHour) {
  EXPECT_EQ(CountTextOfLine("9;14", 9), "14");
  EXPECT_EQ(CountTextOfLine("10;1234567", 10), "1234");
  EXPECT_EQ(CountTextOfLine("10;", 10), "");
  EXPECT_EQ(CountTextOfLine("1", 1), "");
  EXPECT_EQ(CountOfText("?"), 0);
  EXPECT_EQ(CountOfText("12a"), 0);
  EXPECT_EQ(CountOfText(" 12"), 0);
  EXPECT_EQ(CountOfText("+12"), 12);
  EXPECT_EQ(CountOfText("0042"), 42);
}

using DayCountsDeathTest = DayCountsTest;

TEST_F(DayCountsDeathTest, MissingDayFileIsError2) {
  EXPECT_EXIT(ReadDayCounts("05012003.sta"), ::testing::ExitedWithCode(2),
              "Runtime error 2: File not found: 05012003.sta");
}

}  // namespace
}  // namespace quarne
