/*
 * Checks the simulated box, from the generator that turns a pulse rate into edge times up to the
 * status bytes a station would read. Reading moves the virtual clock by the set read time, so the
 * number of reads decides how much signal a test sees. The box gives pulses once it is powered
 * through the modem control register, which is why the tests write 3 first. Echoes are checked
 * through the trace file, which has to be closed before it is read back.
 */
#include "boxes/sim_box.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/delay.h"
#include "boxes/pulse_generator.h"
#include "machine/trace.h"
#include "support/test_support.h"
#include "support/traced_echoes.h"

namespace quarne {
namespace {

// A bad key string is reported as a failure but does not stop the test, which then goes on with
// default settings.
SimBoxSettings Settings(const std::string& keys) {
  std::string error;
  const auto settings = ParseSimBoxSettings(keys, error);
  if (!settings) ADD_FAILURE() << error;
  return settings.value_or(SimBoxSettings{});
}

struct Tally {
  long long counted = 0, high = 0, low = 0, other = 0;
};
// Sorts the reads by whole status byte: 0x11 is a fresh rise, 0x10 is CTS still high, 0x00 is low,
// and anything else means another line or delta bit moved.
Tally ReadMany(SimBox& box, long long reads) {
  Tally tally;
  for (long long i = 0; i < reads; ++i) {
    switch (box.ReadModemStatus()) {
      case 0x11: ++tally.counted; break;
      case 0x10: ++tally.high; break;
      case 0x00: ++tally.low; break;
      default: ++tally.other; break;
    }
  }
  return tally;
}

using testing::TracedEcho;
using testing::TracedEchoes;

TEST(PulseGenerator, ASteadyRateGivesEvenlySpacedEdgesAndTheChargeCarriesAcrossSpans) {
  std::vector<double> whole, split;
  PulseGenerator one_span;
  one_span.Run(1000.0, 0.0, 1e6, [&](double t) { whole.push_back(t); });
  // At 1000 Hz the edges are 1000 us apart and the span excludes its end, so 1,000,000 us hold 999
  // edges.
  ASSERT_EQ(whole.size(), 999u) << "edges at 1, 2, ... 999 ms; the one at 1 s is the next span's";
  EXPECT_DOUBLE_EQ(whole.front(), 1000.0);
  EXPECT_DOUBLE_EQ(whole.back(), 999000.0);

  PulseGenerator many_spans;
  // Spans of 300 us are shorter than the 1000 us between edges, so most hold no edge and the
  // charge must be kept from one to the next. The last span starts at 999900 and is cut at 1e6 to
  // match the single run.
  for (double start = 0.0; start < 1e6; start += 300.0)
    many_spans.Run(1000.0, start, std::min(start + 300.0, 1e6), [&](double t) { split.push_back(t); });
  ASSERT_EQ(split.size(), whole.size());
  for (std::size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(split[i], whole[i], 1e-6);
}

TEST(PulseGenerator, TheEdgeCountFollowsTheIntegratedRateToWithinOne) {
  PulseGenerator generator;
  SimRandom random(5);
  double integral = 0.0, start = 0.0;
  long long edges = 0;
  for (int span = 0; span < 5000; ++span) {
    // The rate changes from span to span. The check runs after each one, so an error that builds
    // up is caught at the span where it passes one edge.
    const double rate_hz = random.Uniform(0.0, 40000.0);
    const double length_us = random.Uniform(1.0, 2000.0);
    generator.Run(rate_hz, start, start + length_us, [&](double) { ++edges; });
    integral += rate_hz * length_us / 1e6;
    start += length_us;
    ASSERT_NEAR(static_cast<double>(edges), integral, 1.0) << "span " << span;
  }
}

class SimBoxTest : public ::testing::Test {
 protected:
  // Local midnight as the start lets the daily curve test read seconds into the run as the hour of
  // the day.
  void SetUp() override { testing::FreshHeadlessMachine(testing::LocalTime(2003, 1, 5, 0, 0, 0)); }
};

TEST_F(SimBoxTest, TheBoxIsSilentUntilMcr3PowersItAndAgainAfterMcr0) {
  SimBox box(Settings(""));
  // At the default of 1 us a read, this is a tenth of a second of signal.
  EXPECT_EQ(ReadMany(box, 100000).counted, 0) << "never powered";
  for (const std::uint8_t value : {0x01, 0x02, 0x09}) {  // DTR alone, RTS alone, DTR with OUT2
    box.WriteModemControl(value);
    EXPECT_EQ(ReadMany(box, 100000).counted, 0) << "MCR " << int{value} << " powers no box";
  }
  box.WriteModemControl(3);
  EXPECT_GT(ReadMany(box, 100000).counted, 500);
  box.WriteModemControl(0);
  const Tally off = ReadMany(box, 100000);
  EXPECT_EQ(off.counted, 0);
  EXPECT_EQ(off.low, 100000) << "the lines are low";
}

TEST_F(SimBoxTest, AReadCostsItsReadTimeAndCountsOnlyFreshRisingEdges) {
  SimBox box(Settings("read-us=7"));
  box.WriteModemControl(3);
  const std::uint64_t before_us = testing::VirtualMicroseconds();
  ReadMany(box, 1000);
  // 1000 reads of 7 us each.
  EXPECT_EQ(testing::VirtualMicroseconds() - before_us, 7000u);

  // Without echoes only the floor is left, so the count over one second can be held against its
  // rate.
  SimBox fast(Settings("seed=3,echoes=0"));
  fast.WriteModemControl(3);
  const Tally second = ReadMany(fast, 1'000'000);  // one virtual second
  EXPECT_NEAR(static_cast<double>(second.counted), DefaultSimFloorRateHz, 0.15 * DefaultSimFloorRateHz)
      << "the floor's pulse rate, give or take its drift and noise";
  EXPECT_GT(second.high, 5 * second.counted) << "CTS stays high a few reads after each rise";
  EXPECT_EQ(second.other, 0) << "DSR, RI and DCD never move";
}

TEST_F(SimBoxTest, AWeakSignalPulsesFarSlowerAndNoBoxNever) {
  SimBox weak(Settings("signal=weak,echoes=0"));
  weak.WriteModemControl(3);
  EXPECT_LT(ReadMany(weak, 1'000'000).counted, 0.01 * DefaultSimFloorRateHz);
  SimBox none(Settings("signal=none"));
  none.WriteModemControl(3);
  EXPECT_EQ(ReadMany(none, 1'000'000).counted, 0);
}

// Far above the largest rate a sample costs more than its own time, and at absurd
// rates drawing the next echo never moves past the box's clock.
TEST_F(SimBoxTest, TheLargestEchoRateStillGivesTenSecondsOfSamplesAtOnce) {
  std::string error;
  // Just above the limit of 20000, so the check is on the value itself and not on a rounded one.
  EXPECT_FALSE(ParseSimBoxSettings("echoes=20000.5", error));
  EXPECT_NE(error.find("0 to 20000)"), std::string::npos) << error;
  EXPECT_FALSE(ParseSimBoxSettings("echoes=444444444444444444444444444444444444444444444444444", error));
  SimBox box(Settings("echoes=20000"));
  box.WriteModemControl(3);
  std::uint16_t tally[256] = {};
  for (int sample = 0; sample < 100; ++sample) box.TallyModemStatus(100'000, tally);
  EXPECT_GT(tally[0x11], 0);
  // 100 samples of 100,000 reads at 1 us: even at the largest rate the virtual time is exactly
  // that of the reads.
  EXPECT_EQ(testing::VirtualMicroseconds(), 10'000'000u);
}

// Each call starts a new machine at the same local time and a new box, so two runs differ by their
// keys alone. A run is 2000 slices of 12 ms, or 24 seconds of signal.
std::vector<int> CountsPerSlice(const std::string& keys) {
  testing::FreshHeadlessMachine(testing::LocalTime(2003, 1, 5, 5, 0, 0));
  SimBox box(Settings(keys));
  box.WriteModemControl(3);
  std::vector<int> counts;
  for (int slice = 0; slice < 2000; ++slice) counts.push_back(static_cast<int>(ReadMany(box, 12000).counted));
  return counts;
}

TEST_F(SimBoxTest, TheSameSeedGivesTheSameSignalAndAnotherSeedAnother) {
  const std::vector<int> first = CountsPerSlice("seed=11,echoes=400");
  EXPECT_EQ(CountsPerSlice("seed=11,echoes=400"), first);
  EXPECT_NE(CountsPerSlice("seed=12,echoes=400"), first);
  // Without this, a signal that never varied would also pass the comparison of equal seeds.
  const std::set<int> distinct(first.begin(), first.end());
  EXPECT_GT(distinct.size(), 20u) << "the counts carry noise";
}

// The sky's daily curve follows the sun where the station stands: counting in UT moves
// the station's clock, not its sky.
TEST_F(SimBoxTest, TheSkyFollowsLocalTimeWhicheverClockTheStationCountsIn) {
  ASSERT_TRUE(testing::TimeZoneKnown("Asia/Tokyo")) << "the zone database (tzdata) is needed";
  // Set before CountsPerSlice computes its local start time, so both runs begin at 05:00 in this
  // zone.
  const testing::ScopedTimeZone tokyo("Asia/Tokyo");  // 05:00 local is 20:00 UT
  const std::vector<int> counting_local = CountsPerSlice("seed=11,echoes=5000");
  SetClockZone(ClockZone::Universal);
  const std::vector<int> counting_in_ut = CountsPerSlice("seed=11,echoes=5000");
  // The clock zone is shared state outside this test, so it is put back before the comparison.
  SetClockZone(ClockZone::Local);
  EXPECT_EQ(counting_in_ut, counting_local);
}

TEST_F(SimBoxTest, EchoesAreTracedWithTheirPeakAndDecayAndFollowTheDailyCurve) {
  testing::TempFolder folder;
  OpenTrace((folder / "trace").c_str());
  // At 10 ms a read, a second takes 100 reads and the whole day 8,640,000.
  SimBox box(Settings("echoes=100,read-us=10000,rate=10"));  // a day in few reads
  box.WriteModemControl(3);
  ReadMany(box, 24LL * 3600 * 100);
  // Closing comes before the file is parsed, so that the echoes traced last are in it.
  CloseTrace();
  const std::vector<TracedEcho> echoes = TracedEchoes(folder / "trace");
  EXPECT_NEAR(static_cast<double>(echoes.size()), 2400.0, 250.0) << "100 an hour over a day";
  int dawn = 0, dusk = 0;
  for (const TracedEcho& echo : echoes) {
    EXPECT_GT(echo.peak, 1.04);
    EXPECT_LE(echo.peak, 4.0);
    EXPECT_GE(echo.seconds, 0.1);
    EXPECT_LE(echo.seconds, 3.0);
    const double hour = echo.at_s / 3600.0;  // the box was powered at local midnight
    if (hour >= 4 && hour < 8) ++dawn;
    if (hour >= 16 && hour < 20) ++dusk;
  }
  // The two windows are four hours long each, so their plain counts can be compared.
  EXPECT_GT(dawn, 2.5 * dusk) << "dawn " << dawn << ", dusk " << dusk;
}

TEST_F(SimBoxTest, ReadsThatStopDoNotReplayTheTimeTheyMissed) {
  testing::TempFolder folder;
  OpenTrace((folder / "trace").c_str());
  SimBox box(Settings("echoes=400"));
  box.WriteModemControl(3);
  ReadMany(box, 1000);
  // The clock moves on by 3,600,000 ms without a single read of the box.
  Delay(3'600'000);  // an hour on a screen that waits for a key
  ReadMany(box, 1000);
  CloseTrace();
  // The first 1000 reads end after 1 ms and the next ones start past 3600 s, so a time between the
  // two limits would be an echo made up for the pause.
  for (const TracedEcho& echo : TracedEchoes(folder / "trace"))
    EXPECT_TRUE(echo.at_s < 0.01 || echo.at_s > 3600.0) << "an echo drawn inside the gap at " << echo.at_s;
}

}  // namespace
}  // namespace quarne
