// The network's files end to end: the built station, run headless on the simulated sky
// with a station record, keeps the upload file and the colorgramme of each month it
// counts in, the previous month's complete after a change of month; without a record,
// or with one that does not parse, it keeps its own files as ever.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quarne {
namespace {

using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TempFolder;
using testing::WriteFile;

const std::string StationConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";

const std::string Record =
    "# a station for the network\n"
    "observer = Test_1\n"
    "country = France\n"
    "city = Lyon\n"
    "longitude = 4.8356\n"
    "latitude = 45.7639\n"
    "frequency = 143050000\n";

class NetworkReports : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
  }

  // From 22:30 on the last day of January 2003 until `seconds` later.
  testing::ProgramRun Run(int seconds) {
    WriteFile(folder_ / "script", std::to_string(seconds) + " close\n");
    return testing::RunQuarne({"--headless", "--start", "2003-01-31T22:30:00", "--com", "1=sim:seed=5,echoes=300",
                               "--script", "script", "--trace", "trace"},
                              folder_.path(), {{"TZ", "UTC"}});
  }

  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
      names.insert(entry.path().filename().string());
    return names;
  }

  TempFolder folder_;
};

// The cell of `day` and `hour` in an upload file's table.
std::string CellOf(const std::string& upload_file, int day, int hour) {
  const std::vector<std::string> lines = SplitCrLfLines(upload_file);
  return lines.at(static_cast<std::size_t>(day)).substr(4 + 5 * static_cast<std::size_t>(hour), 4);
}

std::string CountOfDayFileLine(const std::string& day_file, int hour) {
  const std::string line = SplitCrLfLines(day_file).at(static_cast<std::size_t>(hour));
  return line.substr(line.find(';') + 1);
}

std::string AsCell(const std::string& count) {
  char cell[8];
  std::snprintf(cell, sizeof cell, "%03d ", std::stoi(count));
  return cell;
}

TEST_F(NetworkReports, EachMonthCountedHasItsUploadFileAndColorgrammeThePreviousOneComplete) {
  WriteFile(folder_ / "STATION.INI", Record);
  const testing::ProgramRun run = Run(2 * 3600);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::set<std::string> files = Files();
  for (const char* name : {"Test_1_012003rmob.TXT", "Test_1_012003rmob.png", "Test_1_012003.jpg",
                           "Test_1_022003rmob.TXT", "Test_1_022003rmob.png", "Test_1_022003.jpg"})
    EXPECT_TRUE(files.count(name)) << name;

  const std::string january = ReadFile(folder_ / "Test_1_012003rmob.TXT");
  const std::string last_day = ReadFile(folder_ / "31012003.sta");
  // The last hour of January was written at midnight, when the clock was in February.
  EXPECT_EQ(CellOf(january, 31, 23), AsCell(CountOfDayFileLine(last_day, 23)));
  EXPECT_EQ(CellOf(january, 31, 22), AsCell(CountOfDayFileLine(last_day, 22)));
  EXPECT_EQ(CellOf(january, 31, 21), "??? ") << "an hour not counted";
  const std::string february = ReadFile(folder_ / "Test_1_022003rmob.TXT");
  EXPECT_EQ(CellOf(february, 1, 0), AsCell(CountOfDayFileLine(ReadFile(folder_ / "01022003.sta"), 0)));
  EXPECT_NE(february.find("[Observer]Test_1\r\n"), std::string::npos);
  EXPECT_NE(february.find("[Longitude]004d5008 E\r\n"), std::string::npos);

  const std::string png = ReadFile(folder_ / "Test_1_022003rmob.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::string jpeg = ReadFile(folder_ / "Test_1_022003.jpg");
  ASSERT_GT(jpeg.size(), 2u);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
}

TEST_F(NetworkReports, WithoutARecordTheStationKeepsOnlyItsOwnFiles) {
  const testing::ProgramRun run = Run(2 * 3600);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::set<std::string> expected = {"QNC.CFG",      "sauve",        "script",       "trace",
                                          "31012003.sta", "01022003.sta", "RMOB0103.txt", "RMOB0203.txt"};
  EXPECT_EQ(Files(), expected);
}

TEST_F(NetworkReports, ARecordThatDoesNotParseIsOneLineAndTheStationStillCounts) {
  WriteFile(folder_ / "STATION.INI", "observer = Test_1\nlatitude = north\n");
  const testing::ProgramRun run = Run(2 * 3600);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(SplitCrLfLines(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(run.err.starts_with("quarne: STATION.INI line 2: latitude")) << run.err;
  EXPECT_NE(run.err.find("the station counts without its record"), std::string::npos) << run.err;
  EXPECT_NE(ReadFile(folder_ / "trace").find("STATION.INI line 2"), std::string::npos);
  const std::set<std::string> files = Files();
  EXPECT_TRUE(files.count("01022003.sta") && files.count("RMOB0203.txt"));
  for (const std::string& name : files) EXPECT_FALSE(name.starts_with("Test_1")) << name;
}

TEST_F(NetworkReports, ARecordAskingForUtCountsInUt) {
  WriteFile(folder_ / "STATION.INI", Record + "utc = yes\n");
  WriteFile(folder_ / "script", "3600 close\n");
  // 22:30 in Tokyo is 13:30 UT: the hours written are UT's.
  const testing::ProgramRun run =
      testing::RunQuarne({"--headless", "--start", "2003-01-31T22:30:00", "--com", "1=sim:seed=5,echoes=300",
                          "--script", "script"},
                         folder_.path(), {{"TZ", "Asia/Tokyo"}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(folder_ / "horloge"), "UT\r\n");
  const std::vector<std::string> lines = SplitCrLfLines(ReadFile(folder_ / "31012003.sta"));
  EXPECT_NE(lines.at(13), "13;?");
  EXPECT_NE(lines.at(14), "14;?");
  EXPECT_EQ(lines.at(22), "22;?");
}

}  // namespace
}  // namespace quarne
