// The hour start in the station's process when it counts in UT: every name and text
// of the day follows the universal clock, and the running day's clock is recorded.

#include "control/hour_change.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/files_test_support.h"
#include "machine/clock.h"

namespace quarne {
namespace {

using testing::DayFileBytes;
using testing::LocalTime;

// Tokyo time, 1 February 2003 05:30 local: Friday 31 January 20:30 UT.
class HourStartInUt : public testing::StationFolder {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::TimeZoneKnown("Asia/Tokyo")) << "the zone database (tzdata) is needed";
    StartMachine(LocalTime(2003, 2, 1, 5, 30, 0));
  }
  void TearDown() override { SetClockZone(ClockZone::Local); }
  testing::ScopedTimeZone tokyo_{"Asia/Tokyo"};
};

TEST_F(HourStartInUt, TheDayItsFilesTheBannerAndTheHourAreUniversalTime) {
  Write("sauve", "");
  SetClockZone(ClockZone::Universal);
  StartHour(state);
  EXPECT_EQ(state.day.DayStamp, "31012003");
  EXPECT_EQ(state.day.DayFile, "31012003.sta");
  EXPECT_EQ(state.raw.RawFile, "31010320.RAW");
  EXPECT_EQ(state.day.MonthlyReport, "RMOB0103.txt");
  EXPECT_EQ(state.day.DateBanner, "Friday junuary 31 2003");
  EXPECT_EQ(state.hour.CurrentHour, 20);
  EXPECT_EQ(Read("sauve"), "31012003\r\n");
  EXPECT_EQ(Read("horloge"), "UT\r\n");
  EXPECT_EQ(Files(), (std::vector<std::string>{"31012003.sta", "horloge", "sauve"}));
}

TEST_F(HourStartInUt, InLocalTimeTheSameMomentIsTheNextDayAndNoHorlogeIsWritten) {
  Write("sauve", "");
  StartHour(state);
  EXPECT_EQ(state.day.DayStamp, "01022003");
  EXPECT_EQ(state.day.DateBanner, "Saturday february 01 2003");
  EXPECT_EQ(state.hour.CurrentHour, 5);
  EXPECT_EQ(Files(), (std::vector<std::string>{"01022003.sta", "sauve"})) << "a local station as it always was";
}

TEST_F(HourStartInUt, TheHourOfTheRunningDayResumesWhenTheClockHasNotChanged) {
  Write("sauve", "31012003\r\n");
  Write("horloge", "UT\r\n");
  Write("31012003.sta", DayFileBytes({{19, "7"}, {20, "4"}}));
  SetClockZone(ClockZone::Universal);
  StartHour(state);
  EXPECT_EQ(state.hour.EchoCount, 4) << "hour 20 goes on from its count";
  EXPECT_EQ(Read("31012003.sta"), DayFileBytes({{19, "7"}, {20, "4"}}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"31012003.sta", "horloge", "sauve"}));
}

TEST_F(HourStartInUt, AtAChangeOfClockTheHourStartsFromNothing) {
  Write("sauve", "31012003\r\n");
  const std::string local_day = DayFileBytes({{19, "7"}, {20, "4"}});
  Write("31012003.sta", local_day);
  SetClockZone(ClockZone::Universal);
  StartHour(state);
  EXPECT_EQ(state.hour.EchoCount, 0) << "hour 20 of local time is not hour 20 of UT";
  EXPECT_EQ(Read("31012003.sta"), DayFileBytes());
  EXPECT_EQ(Read("31012003.local"), local_day);
  EXPECT_EQ(Read("horloge"), "UT\r\n");
}

}  // namespace
}  // namespace quarne
