// "horloge" and the day files set aside at a change of clock: the format, the names
// they are set aside under, and that no rename ever goes over another file.

#include "files/clock_change.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "files/day_file.h"
#include "files/files_test_support.h"
#include "files/safe_file_write.h"

namespace quarne {
namespace {

using testing::DayFileBytes;

class ClockChange : public testing::StationFolder {};

TEST_F(ClockChange, HorlogeNamesUtOrLocalOnOneLineAndAMissingFileIsLocal) {
  EXPECT_EQ(ClockFileContent(ClockZone::Universal), "UT\r\n");
  EXPECT_EQ(ClockFileContent(ClockZone::Local), "local\r\n");
  EXPECT_EQ(RecordedClockZone(), ClockZone::Local) << "no horloge: a station that counts in local time";
  RecordClockZone(ClockZone::Universal);
  EXPECT_EQ(Read("horloge"), "UT\r\n");
  EXPECT_EQ(RecordedClockZone(), ClockZone::Universal);
  RecordClockZone(ClockZone::Local);
  EXPECT_EQ(Read("horloge"), "local\r\n");
  EXPECT_EQ(RecordedClockZone(), ClockZone::Local);
  EXPECT_FALSE(Exists("horloge.tmp"));
}

TEST_F(ClockChange, UtInAnyCaseWithBlanksAroundIsUtAndAnythingElseLocal) {
  for (const char* ut : {"UT\r\n", "UT", "ut\n", "  Ut \t\r\nlocal\r\n"})
    EXPECT_EQ(ClockZoneFrom(ut), ClockZone::Universal) << ut;
  for (const char* local : {"local\r\n", "", "\r\nUT\r\n", "UTC\r\n", "U T\r\n", "GMT\r\n"})
    EXPECT_EQ(ClockZoneFrom(local), ClockZone::Local) << local;
}

TEST_F(ClockChange, ADayFileIsSetAsideUnderTheNameOfItsClockWithItsBytes) {
  const std::string day = DayFileBytes({{7, "12"}, {8, "3"}});
  Write("05012003.sta", day);
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), "05012003.local");
  EXPECT_FALSE(Exists("05012003.sta"));
  EXPECT_EQ(Read("05012003.local"), day);

  Write("06012003.sta", day);
  EXPECT_EQ(SetAsideDayFile("06012003", ClockZone::Universal), "06012003.ut");
  EXPECT_EQ(Read("06012003.ut"), day);
}

TEST_F(ClockChange, ATakenNameIsNeverOverwrittenTheNextFreeNumberIsUsed) {
  Write("05012003.local", "first\r\n");
  Write("05012003-2.local", "second\r\n");
  const std::string day = DayFileBytes({{0, "1"}});
  Write("05012003.sta", day);
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), "05012003-3.local");
  EXPECT_EQ(Read("05012003.local"), "first\r\n");
  EXPECT_EQ(Read("05012003-2.local"), "second\r\n");
  EXPECT_EQ(Read("05012003-3.local"), day);
  Write("05012003.sta", DayFileBytes({{1, "2"}}));
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Universal), "05012003.ut") << "each clock has its names";
}

TEST_F(ClockChange, TheDaysEchoLogGoesWithItsDayFileUnderTheSameName) {
  const std::string day = DayFileBytes({{7, "2"}});
  const std::string log = "time,flux,dispersion,peak,threshold\r\n2003-01-05 07:10:00.50,130,12,190,10\r\n";
  const struct {
    const char* what;
    std::vector<std::string> taken;
    std::string name;
  } cases[] = {
      {"free names", {}, "05012003.local"},
      {"the day file's name taken", {"05012003.local"}, "05012003-2.local"},
      {"only the log's name taken", {"05012003.local.csv"}, "05012003-2.local"},
      // A stop between the two renames: the log went first, the day file follows it.
      {"the log set aside, its day file not yet", {}, "05012003.local"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry);
    for (const std::string& taken : c.taken) Write(taken, "taken\r\n");
    Write("05012003.sta", day);
    if (std::string(c.what).starts_with("the log set aside")) {
      Write("05012003.local.csv", log);
    } else {
      Write("05012003.csv", log);
    }
    EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), c.name);
    EXPECT_EQ(Read(c.name), day);
    EXPECT_EQ(Read(c.name + ".csv"), log);
    EXPECT_FALSE(Exists("05012003.csv"));
    for (const std::string& taken : c.taken) EXPECT_EQ(Read(taken), "taken\r\n") << taken;
  }
}

TEST_F(ClockChange, AnEchoLogBesideADayWithNothingCountedStays) {
  Write("05012003.sta", FreshDayFileContent());
  Write("05012003.csv", "time,flux,dispersion,peak,threshold\r\n");
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), std::nullopt);
  EXPECT_EQ(Files(), (std::vector<std::string>{"05012003.csv", "05012003.sta"}));
}

TEST_F(ClockChange, NothingIsSetAsideWithoutADayFileOrForADayWithNothingCounted) {
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), std::nullopt) << "no file";
  Write("05012003.sta", FreshDayFileContent());
  EXPECT_EQ(SetAsideDayFile("05012003", ClockZone::Local), std::nullopt) << "24 lines H;? hold nothing";
  EXPECT_EQ(Read("05012003.sta"), FreshDayFileContent());
  Write(".sta", DayFileBytes({{1, "2"}}));
  Write("x.sta", DayFileBytes({{1, "2"}}));
  for (const char* stamp : {"", "x", "0501200", "050120033", "0501200a", "../05012003"})
    EXPECT_EQ(SetAsideDayFile(stamp, ClockZone::Local), std::nullopt) << stamp;
  EXPECT_EQ(Files(), (std::vector<std::string>{".sta", "05012003.sta", "x.sta"}));
}

TEST_F(ClockChange, TheRunningDaysFilesAreTheOneSauveNamesAndTodaysOnce) {
  const std::string sauves_day = DayFileBytes({{0, "4"}, {1, "5"}});
  const std::string todays = DayFileBytes({{20, "9"}});
  const std::string older = DayFileBytes({{3, "3"}});
  Write("sauve", "23122003\r\n");
  Write("23122003.sta", sauves_day);
  Write("22122003.sta", todays);
  Write("21122003.sta", older);
  state.day.DayStamp = "22122003";
  SetAsideRunningDay(state.day, ClockZone::Local);
  EXPECT_EQ(Files(), (std::vector<std::string>{"21122003.sta", "22122003.local", "23122003.local", "sauve"}));
  EXPECT_EQ(Read("23122003.local"), sauves_day);
  EXPECT_EQ(Read("22122003.local"), todays);
  EXPECT_EQ(Read("21122003.sta"), older) << "the days before stay as they were";

  Write("23122003.sta", sauves_day);
  state.day.DayStamp = "23122003";
  SetAsideRunningDay(state.day, ClockZone::Universal);
  EXPECT_EQ(Read("23122003.ut"), sauves_day) << "one file when sauve names today";
  EXPECT_FALSE(Exists("23122003-2.ut"));
}

// Root renames in any folder; the death test's child gives up those rights first.
void GiveUpRootRights() {
  constexpr uid_t NobodyId = 65534;
  if (geteuid() != 0) return;
  if (setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(99);
}

TEST_F(ClockChange, AFailedRenameStopsTheProgramAndLeavesTheDayFile) {
  const std::string day = DayFileBytes({{0, "4"}});
  Write("05012003.sta", day);
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  EXPECT_EXIT(
      {
        GiveUpRootRights();
        SetAsideDayFile("05012003", ClockZone::Local);
      },
      ::testing::ExitedWithCode(5), "Runtime error 5: File access denied: 05012003\\.sta");
  ASSERT_EQ(chmod(folder.path().c_str(), 0700), 0);
  EXPECT_EQ(Files(), (std::vector<std::string>{"05012003.sta"}));
  EXPECT_EQ(Read("05012003.sta"), day);
}

TEST_F(ClockChange, AStaleTemporaryOfHorlogeIsRemovedAtStartUp) {
  Write("horloge.tmp", "U");
  Write("horloge", "UT\r\n");
  EXPECT_EQ(RemoveStaleTemporaries(), 1);
  EXPECT_EQ(Files(), (std::vector<std::string>{"horloge"}));
}

}  // namespace
}  // namespace quarne
