// The echo log's file: its lines, what it is cut back to beside its day file, and
// when the file is rewritten.

#include "files/echo_log.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "files/day_file.h"
#include "files/files_test_support.h"

namespace quarne {
namespace {

using testing::CrLfLines;
using testing::DayFileBytes;
using testing::LocalTime;

const std::string Header = "time,flux,dispersion,peak,threshold";

DayCounts Counts(const std::map<int, std::string>& hours) {
  return DayCountsFrom(DayFileBytes(hours), "05012003.sta");
}

TEST(EchoLogLine, TheTimeToTheHundredthInTheStationsClockThenTheBlocksFigures) {
  testing::ScopedTimeZone paris("Europe/Paris");
  ASSERT_TRUE(testing::TimeZoneKnown("Europe/Paris"));
  const std::int64_t evening = LocalTime(2026, 12, 22, 18, 4, 31);  // 17:04:31 UT
  const struct {
    std::int64_t seconds;
    std::int32_t nanoseconds;
    ClockZone zone;
    std::int16_t flux, dispersion, peak, threshold;
    const char* line;
  } cases[] = {
      {evening, 270'000'000, ClockZone::Local, 141, 17, 213, 10, "2026-12-22 18:04:31.27,141,17,213,10\r\n"},
      {evening, 270'000'000, ClockZone::Universal, 141, 17, 213, 10, "2026-12-22 17:04:31.27,141,17,213,10\r\n"},
      {evening, 999'999'999, ClockZone::Local, 0, 0, 0, 0, "2026-12-22 18:04:31.99,0,0,0,0\r\n"},
      {evening, 9'999'999, ClockZone::Local, 127, 128, 255, 25, "2026-12-22 18:04:31.00,127,128,255,25\r\n"},
      {LocalTime(2003, 1, 5, 0, 0, 0), 50'000'000, ClockZone::Local, 9, 11, 99, 5,
       "2003-01-05 00:00:00.05,9,11,99,5\r\n"},
      {LocalTime(2003, 1, 5, 0, 59, 7), 0, ClockZone::Universal, 9, 11, 99, 5,
       "2003-01-04 23:59:07.00,9,11,99,5\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    std::string log = "kept\r\n";
    AppendEchoLine(log, {{c.seconds, c.nanoseconds}, c.flux, c.dispersion, c.peak, c.threshold}, c.zone);
    EXPECT_EQ(log, std::string("kept\r\n") + c.line);
  }
}

TEST(EchoLogName, BesideTheDayFileAndResetsCopy) {
  EXPECT_EQ(EchoLogName("22122026"), "22122026.csv");
  EXPECT_EQ(EchoLogBackupName("22122026"), "22122026.$$$.csv");
}

TEST(SettledEchoLog, NoMoreLinesThanTheDayFileCountsTheFirstOnesKept) {
  const std::vector<std::string> echoes = {"2003-01-05 09:10:00.00,130,12,190,10", "2003-01-05 09:40:00.00,131,13,191,10",
                                           "2003-01-05 10:05:00.00,132,14,192,10", "2003-01-05 10:06:00.00,133,15,193,10"};
  const std::string log = CrLfLines({Header, echoes[0], echoes[1], echoes[2], echoes[3]});
  const struct {
    const char* what;
    std::string log;
    std::size_t lines;  // the echo lines it holds
    std::map<int, std::string> hours;
    std::vector<std::string> kept;
  } cases[] = {
      {"as many as counted", log, 4, {{9, "2"}, {10, "2"}}, echoes},
      {"fewer than counted (the log was off for a while)", log, 4, {{8, "5"}, {9, "2"}, {10, "2"}}, echoes},
      {"the last hour's write never reached the day file", log, 4, {{9, "2"}}, {echoes[0], echoes[1]}},
      {"cut inside an hour", log, 4, {{9, "2"}, {10, "1"}}, {echoes[0], echoes[1], echoes[2]}},
      {"a day with nothing counted", log, 4, {}, {}},
      {"hours of 0 and ?", log, 4, {{9, "0"}, {10, "?"}}, {}},
      {"lines ended by LF alone, blank lines", Header + "\n" + echoes[0] + "\n\n" + echoes[1] + "\n", 2, {{9, "5"}},
       {echoes[0], echoes[1]}},
      {"no header", CrLfLines({echoes[0], echoes[1]}), 2, {{9, "5"}}, {echoes[0], echoes[1]}},
      {"another header", CrLfLines({"\xEF\xBB\xBFtime;flux", echoes[0]}), 1, {{9, "1"}}, {echoes[0]}},
      {"a last line cut short", CrLfLines({Header, echoes[0]}) + "2003-01-05 09:4", 1, {{9, "5"}}, {echoes[0]}},
      {"a stray CR inside a line", Header + "\r\n" + echoes[0] + "\r\r\n" + echoes[1].substr(0, 5) + "\r" +
                                       echoes[1].substr(5) + "\r\n",
       2, {{9, "5"}}, {echoes[0], echoes[1]}},
      {"empty file", "", 0, {{9, "5"}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(EchoLineCount(c.log), c.lines);
    std::vector<std::string> expected = {Header};
    expected.insert(expected.end(), c.kept.begin(), c.kept.end());
    EXPECT_EQ(SettledEchoLog(c.log, Counts(c.hours)), CrLfLines(expected));
  }
}

class EchoLogFile : public testing::StationFolder {
 protected:
  ino_t Inode(const std::string& name) const {
    struct stat status {};
    EXPECT_EQ(stat((folder / name).c_str(), &status), 0) << name;
    return status.st_ino;
  }
  const std::string log = CrLfLines({Header, "2003-01-05 09:10:00.00,130,12,190,10",
                                     "2003-01-05 10:05:00.00,132,14,192,10"});
};

TEST_F(EchoLogFile, ResumedAsItIsWhenItAgreesWithTheDayFile) {
  Write("05012003.csv", log);
  const ino_t before = Inode("05012003.csv");
  const ResumedEchoLog resumed = ResumeEchoLog("05012003", Counts({{9, "1"}, {10, "1"}}));
  EXPECT_TRUE(resumed.written.written) << resumed.written.message;
  EXPECT_EQ(resumed.text, log);
  EXPECT_EQ(Inode("05012003.csv"), before) << "a rewrite renames a new file over it";
}

TEST_F(EchoLogFile, ResumedCutBackOrBegunTheFileIsRewritten) {
  Write("05012003.csv", log);
  ResumedEchoLog resumed = ResumeEchoLog("05012003", Counts({{9, "1"}, {10, "?"}}));
  EXPECT_TRUE(resumed.written.written);
  EXPECT_EQ(resumed.text, CrLfLines({Header, "2003-01-05 09:10:00.00,130,12,190,10"}));
  EXPECT_EQ(Read("05012003.csv"), resumed.text);

  resumed = ResumeEchoLog("06012003", Counts({{9, "4"}}));
  EXPECT_EQ(resumed.text, Header + "\r\n");
  EXPECT_EQ(Read("06012003.csv"), Header + "\r\n") << "a new day's log begins with its header";
}

TEST_F(EchoLogFile, ALogThatCannotBeWrittenIsSaidNotStopped) {
  std::filesystem::create_directory(folder / "05012003.csv.tmp");  // in the way of the rewrite
  const ResumedEchoLog resumed = ResumeEchoLog("05012003", Counts({}));
  EXPECT_FALSE(resumed.written.written);
  EXPECT_NE(resumed.written.message.find("05012003.csv"), std::string::npos) << resumed.written.message;
  EXPECT_EQ(resumed.text, Header + "\r\n");
}

TEST_F(EchoLogFile, AtStartUpTheLogOfTheDaySauveNamesIsCutBackToItsDayFile) {
  const struct {
    const char* what;
    std::string sauve;
    bool day_file;
    std::map<int, std::string> hours;
    std::string after;
  } cases[] = {
      {"more lines than counted", "05012003\r\n", true, {{9, "1"}},
       CrLfLines({Header, "2003-01-05 09:10:00.00,130,12,190,10"})},
      {"as many as counted: untouched", "05012003\r\n", true, {{9, "1"}, {10, "1"}}, log},
      {"sauve names another day", "06012003\r\n", true, {{9, "1"}}, log},
      {"no day file", "05012003\r\n", false, {}, log},
      {"empty sauve", "", true, {}, log},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("sauve", c.sauve);
    Write("05012003.csv", log);
    std::filesystem::remove(folder / "05012003.sta");
    if (c.day_file) Write("05012003.sta", DayFileBytes(c.hours));
    const ino_t before = Inode("05012003.csv");
    EXPECT_TRUE(SettleLastDayEchoLog().written);
    EXPECT_EQ(Read("05012003.csv"), c.after);
    if (c.after == log) {
      EXPECT_EQ(Inode("05012003.csv"), before) << "not rewritten";
    }
  }
  std::filesystem::remove(folder / "05012003.csv");
  Write("sauve", "05012003\r\n");
  EXPECT_TRUE(SettleLastDayEchoLog().written);
  EXPECT_FALSE(Exists("05012003.csv")) << "no log is begun for a station that keeps none";
}

TEST_F(EchoLogFile, ResetCopiesTheLogAsTheFileHoldsItAndBeginsItAgain) {
  Write("05012003.csv", log);
  Write("05012003.$$$.csv", "an earlier copy\r\n");
  const ResumedEchoLog fresh = StartEchoLogAfresh("05012003", false);
  EXPECT_TRUE(fresh.written.written);
  EXPECT_EQ(fresh.text, Header + "\r\n");
  EXPECT_EQ(Read("05012003.csv"), Header + "\r\n");
  EXPECT_EQ(Read("05012003.$$$.csv"), log);

  EXPECT_EQ(StartEchoLogAfresh("06012003", false).text, Header + "\r\n");
  EXPECT_FALSE(Exists("06012003.csv")) << "a station that keeps no log gets none";
  StartEchoLogAfresh("06012003", true);
  EXPECT_EQ(Read("06012003.csv"), Header + "\r\n");
  EXPECT_FALSE(Exists("06012003.$$$.csv")) << "nothing to copy";
}

}  // namespace
}  // namespace quarne
