#include "files/network_report_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "files/files_test_support.h"
#include "files/month_counts_file.h"
#include "support/golden_text.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::DayLines;
using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;
using testing::WriteFile;

const std::string HourColumns =
    "| 00h| 01h| 02h| 03h| 04h| 05h| 06h| 07h| 08h| 09h| 10h| 11h| 12h| 13h| 14h| 15h| 16h| 17h| 18h| 19h|"
    " 20h| 21h| 22h| 23h|";
constexpr std::size_t TableLines = 32, FooterLines = 17;

StationRecord LyonRecord() {
  StationRecord record;
  record.observer = "Dupont";
  record.country = "France";
  record.city = "Lyon";
  record.longitude = 4.8356;
  record.latitude = 45.7639;
  record.frequency = "143050000";
  record.antenna = "3-element Yagi";
  record.azimuth = "45";
  record.elevation = "20";
  record.preamplifier = "none";
  record.receiver = "SDR";
  record.method = "echo counting";
  record.remarks = "tuned 1 kHz low # since May";
  return record;
}

// February of a year of 365 days, with every kind of gap a month's day files can hold.
void WriteFebruary2026() {
  // Every width of count, a real zero among them.
  WriteFile("01022026.sta", DayFileBytes({{0, "0"}, {1, "7"}, {2, "12"}, {3, "123"}, {4, "1234"}, {5, "9999"},
                                          {6, "0"}, {7, "08"}, {23, "41"}}));
  // 02022026.sta missing.
  // The day the month's file was built: hours not reached yet are still "?".
  WriteFile("03022026.sta", DayFileBytes({{0, "3"}, {1, "0"}, {2, "14"}}));
  // An empty line in place of hour 5.
  std::vector<std::string> empty_line = DayLines({{4, "20"}, {6, "22"}});
  empty_line[5] = "";
  WriteFile("04022026.sta", CrLfLines(empty_line));
  // Counts that are no whole numbers.
  WriteFile("05022026.sta", DayFileBytes({{0, "12a"}, {1, "-1"}, {2, "+3"}, {3, "?"}, {4, "5"}, {5, " 6"}}));
  // A file cut short after hour 11.
  WriteFile("10022026.sta", DayFileBytes({{0, "100"}, {11, "111"}}, 12));
  // A file of LF lines.
  WriteFile("11022026.sta", "0;1\n1;2\n2;?\n3;4\n");
  WriteFile("28022026.sta", DayFileBytes({{0, "28"}, {12, "280"}, {23, "2800"}}));
  // Days the month does not have.
  WriteFile("29022026.sta", DayFileBytes({{0, "29"}}));
  WriteFile("31022026.sta", DayFileBytes({{0, "31"}}));
  // The next month's first day.
  WriteFile("01032026.sta", DayFileBytes({{0, "1"}}));
}

TEST(NetworkReport, MonthOfDayFilesByteForByte) {
  TempFolder folder(true);
  WriteFebruary2026();
  const std::optional<NetworkReportFile> written =
      WriteNetworkReport(ReadMonthCounts(2, 2026), LyonRecord(), "QUARNE 5.1");
  ASSERT_TRUE(written);
  EXPECT_EQ(written->name, "Dupont_022026rmob.TXT");
  const std::string bytes = ReadFile(folder / "Dupont_022026rmob.TXT");
  EXPECT_EQ(bytes, written->bytes);
  EXPECT_TRUE(testing::TextMatchesGolden("files", "Dupont_022026rmob.TXT", bytes));
}

TEST(NetworkReport, EveryCellFourCharactersAndEveryRowTwentyFourCells) {
  MonthCounts counts;
  counts.month = 4;
  counts.year = 2026;
  counts.days_in_month = 30;
  const std::vector<std::pair<std::optional<int>, std::string>> cells = {
      {0, "000 "},    {7, "007 "},   {12, "012 "},   {99, "099 "},   {123, "123 "},
      {1000, "1000"}, {9999, "9999"}, {10000, "9999"}, {-1, "??? "}, {std::nullopt, "??? "}};
  std::string row = " 01|";
  for (std::size_t i = 0; i < cells.size(); ++i) {
    counts.hours[0][i] = cells[i].first;
    row += cells[i].second + "|";
  }
  for (std::size_t i = cells.size(); i < 24; ++i) row += "??? |";
  counts.hours[29][0] = 30;
  counts.hours[30][0] = 31;  // day 31 of a month of 30

  const std::vector<std::string> lines = SplitCrLfLines(NetworkReportBytes(counts, {}, "QUARNE 5.1"));
  ASSERT_EQ(lines.size(), TableLines + FooterLines);
  EXPECT_EQ(lines[0], "apr" + HourColumns);
  EXPECT_EQ(lines[1], row);
  EXPECT_EQ(lines[30].substr(0, 9), " 30|030 |");
  EXPECT_EQ(lines[31].substr(0, 9), " 31|??? |");
  for (std::size_t i = 0; i < TableLines; ++i) EXPECT_EQ(lines[i].size(), HourColumns.size() + 3) << i;
}

TEST(NetworkReport, FooterOfAStationWestAndSouth) {
  StationRecord record;
  record.observer = "st-7_b";
  record.country = "Chile";
  record.city = "Vina del Mar";
  record.longitude = -71.5518;
  record.latitude = -33.0246;
  record.frequency = "143.05e6";
  record.remarks = "a = b";
  const std::vector<std::string> lines = SplitCrLfLines(NetworkReportBytes(MonthCounts{}, record, "QUARNE 5.1"));
  ASSERT_EQ(lines.size(), TableLines + FooterLines);
  const std::vector<std::string> footer(lines.begin() + TableLines, lines.end());
  EXPECT_EQ(footer, (std::vector<std::string>{
                        "[Observer]st-7_b", "[Country]Chile", "[City]Vina del Mar", "[Longitude]071d3306 W",
                        "[Latitude ]033d0129 S", "[Longitude GMAP]-71.5518", "[Latitude GMAP]-33.0246",
                        "[Frequencies]143.05e6", "[Antenna]", "[Azimut Antenna]", "[Elevation Antenna]",
                        "[Pre-Amplifier]", "[Receiver]", "[Observing Method]", "[Remarks]a = b",
                        "[Soft FTP]QUARNE 5.1", "[E]"}));
}

TEST(NetworkReport, CoordinatesLeftOutAndBytesKeptPlain) {
  StationRecord record;
  record.observer = "Dupont";
  record.city = "Montb\xC3\xA9liard\t";
  record.latitude = std::numeric_limits<double>::quiet_NaN();
  const std::vector<std::string> lines =
      SplitCrLfLines(NetworkReportBytes(MonthCounts{}, record, "QUARNE\n5.1"));
  ASSERT_EQ(lines.size(), TableLines + FooterLines);
  EXPECT_EQ(lines[TableLines + 2], "[City]Montb??liard?");
  EXPECT_EQ(lines[TableLines + 3], "[Longitude]");
  EXPECT_EQ(lines[TableLines + 4], "[Latitude ]");
  EXPECT_EQ(lines[TableLines + 5], "[Longitude GMAP]");
  EXPECT_EQ(lines[TableLines + 6], "[Latitude GMAP]");
  EXPECT_EQ(lines[TableLines + 15], "[Soft FTP]QUARNE?5.1");
}

TEST(NetworkReport, DegreesMinutesSecondsToTheNearestSecond) {
  struct Case {
    double degrees;
    bool longitude;
    std::string text;
  };
  const Case cases[] = {
      {4.8356, true, "004d5008 E"},
      {45.7639, false, "045d4550 N"},
      {-0.5792, true, "000d3445 W"},
      {-33.8688, false, "033d5208 S"},
      {151.2093, true, "151d1233 E"},
      {0, true, "000d0000 E"},
      {-0.0001, true, "000d0000 E"},  // 0.36 s: no second west of Greenwich
      {-0.0002, false, "000d0001 S"},
      {1 + 59.4 / 3600, true, "001d0059 E"},
      {10 + 30.0 / 60 + 59.6 / 3600, true, "010d3100 E"},
      {10 + 59.0 / 60 + 59.9999 / 3600, true, "011d0000 E"},
      {-(10 + 59.0 / 60 + 59.9999 / 3600), false, "011d0000 S"},
      {179.99999, true, "180d0000 E"},
      {-180, true, "180d0000 W"},
      {90, false, "090d0000 N"},
      {-89.99999, false, "090d0000 S"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DegreesMinutesSeconds(c.degrees, c.longitude ? 'E' : 'N', c.longitude ? 'W' : 'S'), c.text)
        << c.degrees;
  }
}

TEST(NetworkReport, DecimalDegreesWithFourDecimals) {
  const std::vector<std::pair<double, std::string>> cases = {
      {4.8356, "4.8356"},     {-0.5792, "-0.5792"}, {0, "0.0000"},       {-0.00004, "0.0000"},
      {12.34567, "12.3457"}, {-180, "-180.0000"}, {45.76389, "45.7639"}, {-33.02455999, "-33.0246"}};
  for (const auto& [degrees, text] : cases) EXPECT_EQ(DecimalDegrees(degrees), text) << degrees;
}

TEST(NetworkReport, NameOfTheMonthsFile) {
  EXPECT_EQ(NetworkReportName("Dupont", 12, 2026), "Dupont_122026rmob.TXT");
  EXPECT_EQ(NetworkReportName("dUPONT-2", 1, 2027), "dUPONT-2_012027rmob.TXT");
}

TEST(NetworkReport, NothingWrittenForAnObserverThatIsNoCode) {
  TempFolder folder(true);
  for (const std::string observer : {"", "../Dupont", "a/b", "Du pont"}) {
    StationRecord record;
    record.observer = observer;
    EXPECT_FALSE(WriteNetworkReport(MonthCounts{}, record, "QUARNE 5.1")) << observer;
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(NetworkReport, RewritesTheMonthsFile) {
  TempFolder folder(true);
  WriteFile(folder / "Dupont_012026rmob.TXT", "old and longer than nothing\n");
  MonthCounts counts;
  counts.year = 2026;
  counts.hours[0][0] = 5;
  const auto written = WriteNetworkReport(counts, LyonRecord(), "QUARNE 5.1");
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFile(folder / "Dupont_012026rmob.TXT"), NetworkReportBytes(counts, LyonRecord(), "QUARNE 5.1"));
  EXPECT_EQ(SplitCrLfLines(written->bytes)[1].substr(0, 9), " 01|005 |");
}

}  // namespace
}  // namespace quarne
