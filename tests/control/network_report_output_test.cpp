// The network's files end to end: the built station, run headless on the simulated sky
// with a station record, keeps the upload file and the colorgramme of each month it
// counts in, the previous month's complete after a change of month; without a record,
// or with one that does not parse, it keeps its own files as ever.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "control/station_process.h"
#include "support/golden_text.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CellShowsCount;
using testing::ReadFile;
using testing::SplitCrLfLines;
using testing::TableCell;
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

std::string CountOfDayFileLine(const std::string& day_file, int hour) {
  const std::string line = SplitCrLfLines(day_file).at(static_cast<std::size_t>(hour));
  return line.substr(line.find(';') + 1);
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
  EXPECT_TRUE(CellShowsCount(january, 31, 23, CountOfDayFileLine(last_day, 23)));
  EXPECT_TRUE(CellShowsCount(january, 31, 22, CountOfDayFileLine(last_day, 22)));
  EXPECT_EQ(TableCell(january, 31, 21), "??? ") << "an hour not counted";
  EXPECT_TRUE(testing::TextMatchesGolden("control", "network_reports-Test_1_012003rmob.TXT", january));
  const std::string february = ReadFile(folder_ / "Test_1_022003rmob.TXT");
  EXPECT_TRUE(CellShowsCount(february, 1, 0, CountOfDayFileLine(ReadFile(folder_ / "01022003.sta"), 0)));
  EXPECT_TRUE(testing::TextMatchesGolden("control", "network_reports-Test_1_022003rmob.TXT", february));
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

TEST_F(NetworkReports, ARecordThatDoesNotParseIsOneLineAndTheStationStillCountsOnWhatReads) {
  WriteFile(folder_ / "STATION.INI", "observer = Test_1\nlatitude = north\n");
  const testing::ProgramRun run = Run(2 * 3600);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(SplitCrLfLines(run.err).size(), 1u) << run.err;
  EXPECT_TRUE(run.err.starts_with("quarne: STATION.INI line 2: latitude")) << run.err;
  EXPECT_NE(run.err.find("; until STATION.INI is mended the station keeps counting in local time and uploads nothing"),
            std::string::npos)
      << run.err;
  EXPECT_NE(ReadFile(folder_ / "trace").find("STATION.INI line 2"), std::string::npos);
  const std::set<std::string> files = Files();
  EXPECT_TRUE(files.count("01022003.sta") && files.count("RMOB0203.txt"));
  EXPECT_TRUE(files.count("Test_1_022003rmob.TXT")) << "the observer's line reads";
  EXPECT_FALSE(files.count("horloge"));
}

TEST_F(NetworkReports, ARecordWithoutObserverWritesNoNetworkFileAndSaysWhyOnce) {
  for (const std::string record : {"language = en\nport = 1\n", "city = Lyon\nutc = no\n"}) {
    SCOPED_TRACE(record);
    for (const std::string& name : Files())
      if (name.ends_with(".sta") || name.starts_with("RMOB") || name.starts_with("_")) std::filesystem::remove(folder_ / name);
    WriteFile(folder_ / "STATION.INI", record);
    const testing::ProgramRun run = Run(2 * 3600);
    ASSERT_EQ(run.exit_status, 0) << run.err;
    EXPECT_EQ(run.err,
              "quarne: STATION.INI names no observer, so the files for the network are not written (add observer = "
              "CODE, the station's code at the network)\n");
    for (const std::string& name : Files()) {
      EXPECT_FALSE(name.starts_with("_")) << name;
      EXPECT_FALSE(name.find("rmob") != std::string::npos) << name;
    }
    EXPECT_TRUE(Files().count("01022003.sta") && Files().count("RMOB0203.txt"));
  }
}

// The clock the station counts in is changed only by a record that reads whole: one
// that does not keeps the clock horloge names, sets no day aside, and says so.
TEST_F(NetworkReports, ARecordThatDoesNotReadNeverChangesTheClock) {
  const std::string in_ut = Record + "utc = yes\n";
  struct Case {
    std::string what;
    std::string record;
    mode_t mode;
    std::string problem;
  };
  const Case cases[] = {
      {"an accent in remarks", in_ut + "remarks = pr\xC3\xA8s du Rh\xC3\xB4ne\n", 0600,
       "STATION.INI line 9: the value of remarks holds a byte outside plain ASCII (write letters without accents)"},
      {"a password open to others",
       in_ut + "ftp_host = 127.0.0.1:9\nftp_user = u\nftp_password = open-to-all\n", 0644,
       "STATION.INI holds ftp_password but may be read or written by group or others: run chmod 600 STATION.INI"},
      {"a lone CR", "observer = Test_1\rutc = yes\r", 0600, "STATION.INI line 1: a carriage return (CR) ends no line"},
      {"a missing password file", in_ut + "ftp_host = 127.0.0.1:9\nftp_user = u\nftp_password_file = nowhere\n", 0600,
       "STATION.INI line 11: the password file \"nowhere\" cannot be read"},
  };
  const auto run_in_tokyo = [&](int seconds, const std::string& start) {
    WriteFile(folder_ / "script", std::to_string(seconds) + " close\n");
    return testing::RunQuarne({"--headless", "--start", start, "--com", "1=sim:seed=5,echoes=300", "--script",
                               "script"},
                              folder_.path(), {{"TZ", "Asia/Tokyo"}});
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& name : Files())
      if (name != "QNC.CFG" && name != "script") std::filesystem::remove(folder_ / name);
    WriteFile(folder_ / "sauve", "");
    // A first run in UT, 13:30 to 14:30 UT on the 31st.
    WriteFile(folder_ / "STATION.INI", in_ut);
    chmod((folder_ / "STATION.INI").c_str(), 0600);
    ASSERT_EQ(run_in_tokyo(3600, "2003-01-31T22:30:00").exit_status, 0);
    ASSERT_EQ(ReadFile(folder_ / "horloge"), "UT\r\n");
    const std::string counted = ReadFile(folder_ / "31012003.sta");

    // The next start, with the record spoilt: 15:10 UT is 00:10 on the 1st in Tokyo.
    WriteFile(folder_ / "STATION.INI", c.record);
    chmod((folder_ / "STATION.INI").c_str(), c.mode);
    const testing::ProgramRun run = run_in_tokyo(1800, "2003-02-01T00:10:00");
    ASSERT_EQ(run.exit_status, 0) << run.err;
    ASSERT_EQ(SplitCrLfLines(run.err).size(), 1u) << run.err;
    EXPECT_TRUE(run.err.starts_with("quarne: " + c.problem)) << run.err;
    EXPECT_NE(run.err.find("; until STATION.INI is mended the station keeps counting in UT, as horloge says, and "
                           "uploads nothing"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadFile(folder_ / "horloge"), "UT\r\n");
    for (const std::string& name : Files()) EXPECT_FALSE(name.ends_with(".ut") || name.ends_with(".local")) << name;
    const std::vector<std::string> before = SplitCrLfLines(counted), after = SplitCrLfLines(ReadFile(folder_ / "31012003.sta"));
    ASSERT_EQ(after.size(), 24u);
    EXPECT_EQ(after.at(13), before.at(13)) << "the hours of the first run stay";
    EXPECT_NE(after.at(15), "15;?") << "15:10 UT counted in the UT day";
    EXPECT_FALSE(Files().count("01022003.sta")) << "no day in local time";
  }
}

// With nobody to read the line on a terminal, a record that does not read stops the
// start at once, before any file is written, and a new start would not mend it.
TEST_F(NetworkReports, ARecordThatDoesNotReadStopsAnUnattendedStartWithExit78) {
  const std::string problem =
      "quarne: STATION.INI line 3: the value of remarks holds a byte outside plain ASCII (write letters without "
      "accents); the station does not start unattended on a record it cannot read: mend STATION.INI, then start it "
      "again\n";
  const std::vector<std::vector<std::string>> starts = {
      {"--service", "--com", "1=sim"},
      {"--headless", "--unattended", "--com", "1=sim", "--script", "script"},
  };
  WriteFile(folder_ / "script", "60 close\n");
  for (const std::vector<std::string>& args : starts) {
    SCOPED_TRACE(args[0]);
    WriteFile(folder_ / "STATION.INI", "observer = Test_1\nutc = yes\nremarks = caf\xC3\xA9\n");
    testing::StationProcess station(args, folder_.path());
    EXPECT_EQ(station.Wait(std::chrono::seconds(30)), 78) << "a service would count on";
    EXPECT_EQ(station.Err(), problem);
    const std::set<std::string> untouched = {"QNC.CFG", "sauve", "script", "STATION.INI"};
    EXPECT_EQ(Files(), untouched);
    EXPECT_EQ(ReadFile(folder_ / "QNC.CFG"), StationConfig);
  }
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
