#include <gtest/gtest.h>

#include <map>
#include <optional>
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
      {DayFile({{10, "4x"}}), 10, 0}, {DayFile({{10, "-3"}}), 10, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(Read(c.day).hours[static_cast<std::size_t>(c.hour)].count, c.count);
  }
}

TEST_F(DayCountsTest, UnknownHoursAndTheHighestOfTheDay) {
  std::string day = DayFile({{2, "1?"}, {5, "60"}, {7, "12a"}});
  day += "24;80\r\n";  // past the 24th line: no hour of the day, so not its highest either
  const DayCounts counts = Read(day);
  EXPECT_TRUE(counts.hours[0].unknown);
  EXPECT_TRUE(counts.hours[2].unknown);
  EXPECT_TRUE(counts.hours[7].unknown);
  EXPECT_EQ(counts.hours[2].count, 0);
  EXPECT_FALSE(counts.hours[5].unknown);
  EXPECT_EQ(counts.hours[5].known(), 60);
  EXPECT_EQ(counts.highest, 60);
}

TEST(DayFileLines, OneToFourDigitsAfterTheSeparatorMakeACount) {
  struct Case {
    std::string line;
    std::optional<int> count;
  };
  const Case cases[] = {{"9;14", 14},          {"10;9999", 9999},          {"10;0042", 42},
                        {"10;0", 0},           {"10;12345", std::nullopt}, {"10;", std::nullopt},
                        {"1", std::nullopt},   {"10;12a", std::nullopt},   {"10;-3", std::nullopt},
                        {"10; 12", std::nullopt}, {"10;12 ", std::nullopt}, {"10;?", std::nullopt},
                        {"5;12", 12}};  // a line is its position's hour, whatever number leads it
  for (const Case& c : cases) EXPECT_EQ(CountOfLine(c.line), c.count) << '"' << c.line << '"';
}

TEST(DayFileLines, OnlyDigitsMakeACount) {
  struct Case {
    std::string text;
    std::optional<int> count;
  };
  const Case cases[] = {{"0", 0},          {"000", 0},          {"12", 12},          {"1234", 1234},
                        {"0007", 7},       {"?", std::nullopt}, {"", std::nullopt},  {"12a", std::nullopt},
                        {"-3", std::nullopt}, {"+5", std::nullopt}, {" 5", std::nullopt}, {"5 ", std::nullopt},
                        {"??", std::nullopt}, {"1?", std::nullopt}, {"99999999999", std::nullopt}};
  for (const Case& c : cases) {
    EXPECT_EQ(WholeCount(c.text), c.count) << '"' << c.text << '"';
  }
}

TEST(DayFileLines, DayFileNamesAreBuiltAndMatchedAlike) {
  EXPECT_EQ(DayFileName(5, 1, 2003), "05012003.sta");
  EXPECT_EQ(DayFileName(31, 12, 2026), "31122026.sta");
  EXPECT_EQ(DayFileNameOf("05012003"), "05012003.sta");
  EXPECT_TRUE(IsDayFileName(DayFileName(31, 12, 2026)));
  for (const char* name : {"32012003.sta", "00012003.sta", "05132003.sta", "0501200a.sta", "05012003.csv",
                           "5012003.sta", "05012003.sta.tmp"}) {
    EXPECT_FALSE(IsDayFileName(name)) << name;
  }
}

TEST(DayFileLines, NumberTexts) {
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
