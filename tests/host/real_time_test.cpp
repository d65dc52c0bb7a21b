/*
 * Checks the timing used when the machine runs in real time. ReadPacer adds the cost of each read,
 * in microseconds, to a running target in nanoseconds, and Spend waits until that target.
 * NextTarget takes the current time as an argument, so most of the tests need no waiting. The rest
 * use the system's clocks and assert only bounds that a busy computer can't break easily.
 */
#include "host/real_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/test_support.h"

namespace quarne {
namespace {

TEST(ReadPacer, TargetsMoveOnByEachCost) {
  ReadPacer pacer;
  const std::uint64_t start_ns = 10'000'000'000;
  EXPECT_EQ(pacer.NextTarget(start_ns, 3), start_ns + 3'000);
  // Reads quicker than their cost: the target keeps its own pace, not the clock's.
  EXPECT_EQ(pacer.NextTarget(start_ns + 100, 3), start_ns + 6'000);
  // A read that costs nothing leaves the target where it was.
  EXPECT_EQ(pacer.NextTarget(start_ns + 200, 0), start_ns + 6'000);
}

TEST(ReadPacer, CatchesUpSmallLagsButStartsAfreshAfterAPause) {
  ReadPacer pacer;
  const std::uint64_t start_ns = 10'000'000'000;
  pacer.NextTarget(start_ns, 1);
  // A short lag is made up by later reads going without a wait.
  const std::uint64_t short_lag_ns = start_ns + ReadPacer::CatchUpLimitNs;
  // The target was start + 1000 and is behind by less than the limit, so it moves by one cost only
  // and still lies in the past.
  EXPECT_EQ(pacer.NextTarget(short_lag_ns, 1), start_ns + 2'000);
  // After a pause the target starts from now.
  const std::uint64_t after_pause_ns = start_ns + 1'000'000'000;
  EXPECT_EQ(pacer.NextTarget(after_pause_ns, 5), after_pause_ns + 5'000);
}

TEST(ReadPacer, ARestartBetweenSamplesPacesTheNextReadFromNowEvenAfterAShortGap) {
  ReadPacer pacer;
  const std::uint64_t start_ns = 10'000'000'000;
  pacer.NextTarget(start_ns, 1);
  pacer.Restart();
  const std::uint64_t after_block_end_ns = start_ns + ReadPacer::CatchUpLimitNs / 2;
  // Half the limit would count as a lag to catch up, giving start + 2000; Restart makes the pacer
  // forget that target.
  EXPECT_EQ(pacer.NextTarget(after_block_end_ns, 1), after_block_end_ns + 1'000)
      << "the gap of a block end must not make the next sample's reads race";
}

TEST(ReadPacer, SpendWaitsAtLeastTheCostsInRealTime) {
  ReadPacer pacer;
  const std::uint64_t before_ns = MonotonicNanoseconds();
  for (int i = 0; i < 100; ++i) pacer.Spend(20);
  // 100 reads of 20 us make 2 ms. There is no upper bound, since the scheduler may wake the thread
  // late.
  EXPECT_GE(MonotonicNanoseconds() - before_ns, 2'000'000u);
}

TEST(SleepUntilMonotonic, WaitsForAFutureTargetAndReturnsForAPastOne) {
  const std::uint64_t before_ns = MonotonicNanoseconds();
  SleepUntilMonotonic(before_ns + 5'000'000);
  EXPECT_GE(MonotonicNanoseconds(), before_ns + 5'000'000);
  SleepUntilMonotonic(before_ns);
  EXPECT_LT(MonotonicNanoseconds() - before_ns, 1'000'000'000u) << "a past target made the sleep wait";
}

// The calendar of an instant is machine/clock's (tests/machine/clock_test.cpp).
TEST(SystemWallClock, IsTheSystemsRealTimeClock) {
  const std::time_t before = std::time(nullptr);
  const WallClockInstant now = SystemWallClock();
  const std::time_t after = std::time(nullptr);
  // The two calls around the reading bracket it, so whole seconds can be compared even if a second
  // ends in between.
  EXPECT_GE(now.seconds, static_cast<std::int64_t>(before));
  EXPECT_LE(now.seconds, static_cast<std::int64_t>(after));
  EXPECT_GE(now.nanoseconds, 0);
  EXPECT_LT(now.nanoseconds, 1'000'000'000);
}

}  // namespace
}  // namespace quarne
