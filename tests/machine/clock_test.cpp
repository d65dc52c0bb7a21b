/*
 * Checks the conversion of one instant to calendar fields in local and universal time, and the
 * station's clock, which reads through a zone setting shared by the whole process. The pure
 * conversions take the zone as an argument; GetDate and GetTime follow the setting instead. Tests
 * that need a certain local time hold a ScopedTimeZone while they convert.
 */
#include "machine/clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <ostream>
#include <string>

#include "machine/delay.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::ScopedTimeZone;

// 2003-01-31 20:30:15.678 UT, a Friday: already Saturday 1 February in Tokyo (UT+9),
// still Friday's midday in Los Angeles (UT-8 in winter).
constexpr WallClockInstant MonthEndInstant{1044045015, 678'900'000};

// A comparable copy of the calendar fields, so that one assertion covers a whole date and time and
// a failure prints all of it.
struct Calendar {
  int year, month, day, day_of_week, hour, minute, second, hundredths;
  bool operator==(const Calendar&) const = default;
};
// The values go in by position, so their order must stay that of Calendar's members.
Calendar Of(const CalendarTime& t) {
  return {t.year, t.month, t.day, t.day_of_week, t.hour, t.minute, t.second, t.hundredths};
}
// GoogleTest finds this by argument-dependent lookup. Numbers are not padded: 2003-2-1 (day 6)
// 5:30:15.67.
void PrintTo(const Calendar& c, std::ostream* out) {
  *out << c.year << "-" << c.month << "-" << c.day << " (day " << c.day_of_week << ") " << c.hour << ":" << c.minute
       << ":" << c.second << "." << c.hundredths;
}

// Restores the station's clock to the default after each test.
class ClockZoneTest : public ::testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a test that stops early cannot leave the universal setting
  // to the next one.
  void TearDown() override { SetClockZone(ClockZone::Local); }
};

TEST_F(ClockZoneTest, OneInstantInBothClocksUnderTokyoTime) {
  // Comes first so that a system without the zone database fails with that reason and not with
  // wrong hours.
  ASSERT_TRUE(testing::TimeZoneKnown("Asia/Tokyo")) << "the zone database (tzdata) is needed";
  const ScopedTimeZone tokyo("Asia/Tokyo");
  // 20:30 plus nine hours is 05:30 the next day, which moves day, month and weekday together. The
  // hundredths are cut: 678,900,000 ns is 67.89 and gives 67.
  EXPECT_EQ(Of(CalendarAt(MonthEndInstant, ClockZone::Local)), (Calendar{2003, 2, 1, 6, 5, 30, 15, 67}));
  EXPECT_EQ(Of(CalendarAt(MonthEndInstant, ClockZone::Universal)), (Calendar{2003, 1, 31, 5, 20, 30, 15, 67}));
}

TEST_F(ClockZoneTest, OneInstantInBothClocksUnderLosAngelesTime) {
  ASSERT_TRUE(testing::TimeZoneKnown("America/Los_Angeles")) << "the zone database (tzdata) is needed";
  const ScopedTimeZone los_angeles("America/Los_Angeles");
  EXPECT_EQ(Of(CalendarAt(MonthEndInstant, ClockZone::Local)), (Calendar{2003, 1, 31, 5, 12, 30, 15, 67}));
  EXPECT_EQ(Of(CalendarAt(MonthEndInstant, ClockZone::Universal)), (Calendar{2003, 1, 31, 5, 20, 30, 15, 67}));
  // Summer time: 2003-07-01 20:30 UT is 13:30 local (UT-7).
  const WallClockInstant summer{1057091400, 0};
  EXPECT_EQ(CalendarAt(summer, ClockZone::Local).hour, 13);
  EXPECT_EQ(CalendarAt(summer, ClockZone::Universal).hour, 20);
}

TEST_F(ClockZoneTest, TheUniversalCalendarIsTheSameInEveryZone) {
  // The lambda destroys the Tokyo guard before the Los Angeles one is made, so the two never
  // overlap.
  const CalendarTime in_tokyo = [] {
    const ScopedTimeZone tokyo("Asia/Tokyo");
    return CalendarAt(MonthEndInstant, ClockZone::Universal);
  }();
  const ScopedTimeZone los_angeles("America/Los_Angeles");
  EXPECT_EQ(Of(CalendarAt(MonthEndInstant, ClockZone::Universal)), Of(in_tokyo));
}

TEST_F(ClockZoneTest, TheLocalCalendarHasSundayZeroAndHundredths) {
  const std::time_t moment = testing::LocalTime(2003, 1, 5, 10, 30, 7);  // a Sunday
  const CalendarTime local = CalendarAt({moment, 456'000'000}, ClockZone::Local);
  EXPECT_EQ(local.year, 2003);
  EXPECT_EQ(local.month, 1);
  EXPECT_EQ(local.day, 5);
  EXPECT_EQ(local.day_of_week, 0);
  EXPECT_EQ(local.hour, 10);
  EXPECT_EQ(local.minute, 30);
  EXPECT_EQ(local.second, 7);
  EXPECT_EQ(local.hundredths, 45);
  // Six days after Sunday is Saturday, the top of the range 0 to 6.
  EXPECT_EQ(CalendarAt({moment + 6 * 86400, 0}, ClockZone::Local).day_of_week, 6);
  EXPECT_EQ(CalendarAt({moment, 999'999'999}, ClockZone::Local).hundredths, 99) << "cut, never rounded up";
}

TEST_F(ClockZoneTest, TheStationsClockIsLocalUntilSetAndThenFollowsTheSetting) {
  ASSERT_TRUE(testing::TimeZoneKnown("Asia/Tokyo"));
  const ScopedTimeZone tokyo("Asia/Tokyo");
  testing::FreshHeadlessMachine(static_cast<std::time_t>(MonthEndInstant.seconds));
  EXPECT_EQ(CurrentClockZone(), ClockZone::Local);
  DosDate date = GetDate();
  DosTime time = GetTime();
  EXPECT_EQ(date.day, 1);
  EXPECT_EQ(date.month, 2);
  EXPECT_EQ(date.day_of_week, 6);
  EXPECT_EQ(time.hour, 5);

  SetClockZone(ClockZone::Universal);
  EXPECT_EQ(CurrentClockZone(), ClockZone::Universal);
  date = GetDate();
  time = GetTime();
  EXPECT_EQ(date.year, 2003);
  EXPECT_EQ(date.month, 1);
  EXPECT_EQ(date.day, 31);
  EXPECT_EQ(date.day_of_week, 5);
  EXPECT_EQ(time.hour, 20);
  EXPECT_EQ(time.minute, 30);
  EXPECT_EQ(time.second, 15);
  // One hour in milliseconds: 20:30 becomes 21:30 universal, and 05:30 becomes 06:30 in Tokyo.
  Delay(3'600'000);
  EXPECT_EQ(GetTime().hour, 21) << "virtual time moves the universal clock too";

  const CalendarTime local = LocalCalendarNow();
  EXPECT_EQ(local.day, 1) << "the local calendar stays at hand whatever the station counts in";
  EXPECT_EQ(local.hour, 6);

  // Switching back changes only how the time is read; the hour added by Delay remains.
  SetClockZone(ClockZone::Local);
  EXPECT_EQ(GetTime().hour, 6);
}

}  // namespace
}  // namespace quarne
