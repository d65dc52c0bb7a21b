/*
 * Drives the port for a real serial device against a fake set of modem lines and checks the status
 * bytes it builds. A status byte joins the line levels with delta bits, which come from the
 * driver's transition counters or, without those, from level changes between reads. Single reads
 * and bulk samples share that reference, so a change reported by one must not be reported again by
 * the other. The fake follows scripted CTS pulses on the headless machine's virtual clock, which
 * the port itself moves forward as it reads. The last tests cover opening at first use and the
 * messages that go with it.
 */
#include "boxes/serial_device.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "machine/backend.h"
#include "support/test_support.h"

namespace quarne {
namespace {

// CTS high over [rise, fall) in the headless machine's virtual microseconds; a pulse
// with rise == fall is over before any read can see it high.
struct Pulse {
  std::uint64_t rise, fall;
};

// A device whose line levels and transition counters the test sets, and which
// records the lines raised and dropped. With `cts_pulses` its CTS follows them in
// virtual time and the driver's CTS counter counts their edges as they come.
struct FakeLines final : ModemLines {
  int levels = 0;
  // An empty optional stands for a driver without counters; the default is counters that answer
  // and start at zero.
  std::optional<ModemLineCounts> counts = ModemLineCounts{};
  bool levels_fail = false;
  // When empty, CTS comes from `levels` and the counters stay where the test puts them.
  std::optional<std::vector<Pulse>> cts_pulses;
  int counts_answers = -1;  // Counts() calls answered before the driver refuses them; -1: all
  int levels_calls = 0;
  std::vector<std::string> calls;

  bool Raise(int lines) override {
    calls.push_back("raise " + std::to_string(lines));
    return true;
  }
  bool Drop(int lines) override {
    calls.push_back("drop " + std::to_string(lines));
    return true;
  }
  std::optional<int> Levels() override {
    // Counted before the failure check, so refused calls are included in the number the tests
    // compare.
    ++levels_calls;
    if (levels_fail) return std::nullopt;
    if (!cts_pulses) return levels;
    const std::uint64_t now = testing::VirtualMicroseconds();
    // The interval is half open: a pulse from 1010 to 1020 is high at 1010 and low at 1020. With
    // rise equal to fall the condition can never hold.
    const bool high = std::any_of(cts_pulses->begin(), cts_pulses->end(),
                                  [&](const Pulse& pulse) { return pulse.rise <= now && now < pulse.fall; });
    // The pulses decide CTS alone; a CTS bit set in `levels` is masked out, while DSR, RI and DCD
    // pass through.
    return (levels & ~TIOCM_CTS) | (high ? TIOCM_CTS : 0);
  }
  std::optional<ModemLineCounts> Counts() override {
    // The check for zero comes before the decrement, so a value of 2 answers twice and then
    // refuses for good. The value -1 passes both lines unchanged and never runs out.
    if (counts_answers == 0) return std::nullopt;
    if (counts_answers > 0) --counts_answers;
    if (!counts || !cts_pulses) return counts;
    const std::uint64_t now = testing::VirtualMicroseconds();
    // Works on a copy, so `counts` stays the starting value and each call adds up the edges from
    // the beginning again.
    ModemLineCounts so_far = *counts;
    // A pulse adds one edge when it has risen and a second when it has fallen. One that is over
    // adds 2 even if no read ever saw it high.
    for (const Pulse& pulse : *cts_pulses) so_far.cts += (pulse.rise <= now ? 1 : 0) + (pulse.fall <= now ? 1 : 0);
    return so_far;
  }
};

using Tally = std::array<std::uint16_t, 256>;

// The tally with `entries` (status byte, count) and zero elsewhere.
Tally TallyOf(const std::vector<std::pair<std::uint8_t, std::uint16_t>>& entries) {
  // The braces zero all 256 entries, and a status listed twice would keep its last count. The
  // entries are 16 bits wide, so counts wrap at 65536.
  Tally tally{};
  for (const auto& [status, count] : entries) tally[status] = count;
  return tally;
}

// Lists the nonzero entries for failure messages, since printing 256 mostly zero numbers would
// hide the difference.
std::string Nonzero(const Tally& tally) {
  std::string text;
  char entry[32];
  for (std::size_t status = 0; status < tally.size(); ++status) {
    if (tally[status] == 0) continue;
    std::snprintf(entry, sizeof entry, " 0x%02zX:%u", status, static_cast<unsigned>(tally[status]));
    text += entry;
  }
  return text.empty() ? " (empty)" : text;
}

// Pulse times are relative to the start of the sample, which is this far into the run
// so that a pulse can have begun before it.
constexpr std::uint64_t SampleStartUs = 1000;

// A negative offset goes through a signed 64-bit value and wraps when made unsigned, and the
// addition wraps it back: -5 gives 995, a pulse that began 5 us before the sample.
std::vector<Pulse> PulsesFrom(const std::vector<std::pair<int, int>>& relative) {
  std::vector<Pulse> pulses;
  for (const auto& [rise, fall] : relative)
    pulses.push_back({SampleStartUs + static_cast<std::uint64_t>(static_cast<std::int64_t>(rise)),
                      SampleStartUs + static_cast<std::uint64_t>(static_cast<std::int64_t>(fall))});
  return pulses;
}

// A fresh headless machine at SampleStartUs and a port on `lines`, opened there.
std::unique_ptr<SerialDevicePort> OpenAtSampleStart(std::unique_ptr<FakeLines> lines) {
  // The order matters: the clock is reset, moved to the sample's start, and then the port is made,
  // because the port takes its first reference of the lines when it is constructed.
  testing::FreshHeadlessMachine();
  Backend().SpendMicroseconds(SampleStartUs - testing::VirtualMicroseconds());
  return std::make_unique<SerialDevicePort>(std::move(lines));
}

struct DeviceFixture : ::testing::Test {
  // Ends with `port` owning the lines and `fake` pointing at the same object, so `fake` is valid
  // as long as this port lives. The counters are removed before the port is made, so that it opens
  // on a driver that never had any.
  void Open(bool with_counters) {
    testing::FreshHeadlessMachine();
    auto lines = std::make_unique<FakeLines>();
    if (!with_counters) lines->counts.reset();
    fake = lines.get();
    port = std::make_unique<SerialDevicePort>(std::move(lines));
  }
  FakeLines* fake = nullptr;
  std::unique_ptr<SerialDevicePort> port;
};

TEST_F(DeviceFixture, Mcr3RaisesDtrAndRtsAndMcr0DropsThem) {
  Open(true);
  port->WriteModemControl(3);
  port->WriteModemControl(0);
  port->WriteModemControl(1);
  const std::string both = std::to_string(TIOCM_DTR | TIOCM_RTS);
  // Bit 0 of the register is DTR and bit 1 is RTS. Lines that change the same way go in one call,
  // and for the value 1 the raise of DTR comes before the drop of RTS.
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"raise " + both, "drop " + both,
                                                   "raise " + std::to_string(TIOCM_DTR),
                                                   "drop " + std::to_string(TIOCM_RTS)}));
}

TEST_F(DeviceFixture, LevelsGiveTheUpperFourBits) {
  Open(true);
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x10) << "no counter moved: no delta bit";
  fake->levels = TIOCM_DSR | TIOCM_RNG | TIOCM_CAR;
  // The upper bits are 0x10 for CTS, 0x20 for DSR, 0x40 for RI and 0x80 for DCD, so the three
  // lines set here add up to 0xE0.
  EXPECT_EQ(port->ReadModemStatus(), 0xE0);
}

TEST_F(DeviceFixture, ACtsCounterThatMovedSetsDctsEvenWhenThePulseIsOver) {
  Open(true);
  fake->levels = TIOCM_CTS;
  // The fake holds still in this test, so the counter has to be moved by hand along with the
  // level.
  fake->counts->cts = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x11) << "a rising edge since the last read: counted";
  EXPECT_EQ(port->ReadModemStatus(), 0x10) << "reading clears the delta";
  fake->levels = 0;
  // Two steps, from 1 to 3, are a rise and a fall. The delta bit says that the counter differs,
  // not by how much, and the level is low again.
  fake->counts->cts = 3;
  EXPECT_EQ(port->ReadModemStatus(), 0x01) << "it came and went between two reads: latched, not counted";
  fake->counts->cts = 5;
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x11);
}

TEST_F(DeviceFixture, EachCounterSetsItsOwnDeltaBit) {
  Open(true);
  fake->counts->dsr = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x02);
  fake->counts->ring = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x04);
  fake->counts->carrier = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x08);
  fake->levels = TIOCM_CTS | TIOCM_DSR;
  // Ring and carrier keep the 1 they reached above, so CTS and DSR alone have moved: 0x30 for the
  // levels and 0x03 for the deltas.
  fake->counts = ModemLineCounts{2, 2, 1, 1};
  EXPECT_EQ(port->ReadModemStatus(), 0x33) << "CTS with DSR's change is not the counted byte";
}

TEST_F(DeviceFixture, WithoutCountersDeltasComeFromLevelChanges) {
  Open(false);
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x11) << "CTS rose since the reference taken at open";
  EXPECT_EQ(port->ReadModemStatus(), 0x10);
  fake->levels = 0;
  EXPECT_EQ(port->ReadModemStatus(), 0x01) << "a fall is a change too";
  // For ring, bit 0x04 marks the end of a ring, so a rise shows in the level bit alone and the
  // fall two lines down sets it.
  fake->levels = TIOCM_RNG;
  EXPECT_EQ(port->ReadModemStatus(), 0x40) << "a rising ring is no trailing edge";
  fake->levels = TIOCM_DSR | TIOCM_CAR;
  EXPECT_EQ(port->ReadModemStatus(), 0xA0 | 0x02 | 0x04 | 0x08) << "ring fell, DSR and DCD changed";
}

TEST_F(DeviceFixture, CountersThatStopAnsweringFallBackToLevels) {
  Open(true);
  // The counters vanish after the port has opened with them. CTS was low at that time, so the
  // first read falls back to comparing levels and still reports the rise.
  fake->counts.reset();
  fake->levels = TIOCM_CTS;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(port->ReadModemStatus(), 0x11);
  EXPECT_EQ(port->ReadModemStatus(), 0x10);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quarne: the serial device: the driver stopped counting the CTS pulses; polling the lines\n");
}

TEST_F(DeviceFixture, ADeviceThatStopsAnsweringReadsAsAnEmptyPort) {
  Open(true);
  fake->levels_fail = true;
  ::testing::internal::CaptureStderr();
  // All bits set is not the counted byte 0x11, so a dead device adds nothing to a count.
  EXPECT_EQ(port->ReadModemStatus(), 0xFF);
  EXPECT_EQ(port->ReadModemStatus(), 0xFF);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << "one line, not one a read: " << warning;
}

TEST_F(DeviceFixture, EachSingleReadCostsAMicrosecondEvenOfADeviceThatStoppedAnswering) {
  Open(true);
  const std::uint64_t start = testing::VirtualMicroseconds();
  for (int i = 0; i < 5; ++i) port->ReadModemStatus();
  // Times are taken as a difference from `start`, so whatever opening the port costs does not
  // enter.
  EXPECT_EQ(testing::VirtualMicroseconds() - start, 5 * SerialDeviceReadCostUs);
  fake->levels_fail = true;
  ::testing::internal::CaptureStderr();
  // Failed reads cost the same as answered ones: five good and three failed ones make eight read
  // costs in total.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(port->ReadModemStatus(), 0xFF);
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(testing::VirtualMicroseconds() - start, 8 * SerialDeviceReadCostUs)
      << "a dead device must not stop the clock";
}

struct CountedSample {
  const char* name;
  std::vector<std::pair<int, int>> pulses;  // CTS pulses, relative to the sample's start
  int other_levels;                         // DSR, RI, DCD throughout
  std::uint64_t reads;
  // Covers all 256 status bytes, so a read that lands on an unexpected byte fails the comparison
  // as well.
  Tally expected;
  bool slower_than_reads;  // each pulse and gap spans a read, so single reads see every rise too
};

TEST(SerialDeviceCounted, ASampleIsAnsweredFromTheDriversCountersAtItsTwoEnds) {
  // The rises follow from the edges between the two ends and the level at each. High at the start
  // and low at the end with pulses -5 to 10 and 30 to 40 gives three edges, at 10, 30 and 40, of
  // which one is a rise. The reads left over all take the level at the end: low at the start and
  // high at the end gives 98 times 0x10, though CTS was low for much of that time. Ten rises in
  // four reads are cut to four.
  const std::vector<CountedSample> samples = {
      {"two pulses, CTS low at both ends", {{10, 20}, {40, 50}}, 0, 100, TallyOf({{0x11, 2}, {0x00, 98}}), true},
      {"CTS high at the start, low at the end: the pulse under way is no rise",
       {{-5, 10}, {30, 40}}, 0, 100, TallyOf({{0x11, 1}, {0x00, 99}}), true},
      {"CTS low at the start, high at the end", {{20, 30}, {60, 500}}, 0, 100,
       TallyOf({{0x11, 2}, {0x10, 98}}), true},
      {"CTS high at both ends", {{-5, 10}, {30, 500}}, 0, 100, TallyOf({{0x11, 1}, {0x10, 99}}), true},
      {"no pulse", {}, 0, 100, TallyOf({{0x00, 100}}), true},
      {"CTS high throughout", {{-5, 500}}, 0, 100, TallyOf({{0x10, 100}}), true},
      {"DSR high: the rises read 0x31, which the station does not count", {{10, 20}, {40, 50}}, TIOCM_DSR, 100,
       TallyOf({{0x31, 2}, {0x20, 98}}), true},
      {"RI and DCD high show in every byte", {{10, 20}}, TIOCM_RNG | TIOCM_CAR, 100,
       TallyOf({{0xD1, 1}, {0xC0, 99}}), true},
      {"more rises than reads: one a read at most",
       {{1, 1}, {1, 1}, {1, 1}, {1, 1}, {1, 1}, {2, 2}, {2, 2}, {2, 2}, {3, 3}, {3, 3}}, 0, 4,
       TallyOf({{0x11, 4}}), false},
      {"a long sample wraps the tally as single counts would", {{10, 20}}, 0, 70000,
       TallyOf({{0x11, 1}, {0x00, 69999 - 65536}}), true},
  };
  for (const CountedSample& sample : samples) {
    SCOPED_TRACE(sample.name);
    auto lines = std::make_unique<FakeLines>();
    lines->levels = sample.other_levels;
    // Counters that do not start at zero show that the port works with differences and not with
    // the absolute numbers.
    lines->counts = ModemLineCounts{7, 3, 2, 1};  // a driver that has counted before
    lines->cts_pulses = PulsesFrom(sample.pulses);
    FakeLines* fake = lines.get();
    auto port = OpenAtSampleStart(std::move(lines));
    ASSERT_TRUE(port->CountsPulses());
    // Taken after the port is open, so that lines read while opening are not charged to the
    // sample.
    const int levels_before = fake->levels_calls;
    Tally tally{};
    port->TallyModemStatus(sample.reads, tally.data());
    EXPECT_EQ(tally, sample.expected) << "got" << Nonzero(tally) << ", expected" << Nonzero(sample.expected);
    EXPECT_EQ(testing::VirtualMicroseconds() - SampleStartUs, sample.reads * SerialDeviceReadCostUs)
        << "the sample's whole time, spent once";
    EXPECT_EQ(fake->levels_calls - levels_before, 2) << "the lines read at the two ends only, not once a read";
    // Pulses shorter than a read merge when read singly, so the comparison below would not hold
    // for them.
    if (!sample.slower_than_reads) continue;

    // The same signal read one by one sees the same rises.
    auto again = std::make_unique<FakeLines>();
    again->levels = sample.other_levels;
    again->cts_pulses = PulsesFrom(sample.pulses);
    auto one_by_one = OpenAtSampleStart(std::move(again));
    Tally single{};
    for (std::uint64_t read = 0; read < sample.reads; ++read) ++single[one_by_one->ReadModemStatus()];
    // Rebuilds the byte a rise gives in this case: 0x11, with 0x20 added when DSR is high and 0xC0
    // when RI and DCD are. The other entries are not compared, because single reads also see 0x10
    // during a pulse and 0x01 after it, where the sample gives the level at its end.
    const std::uint8_t counted = 0x11 | static_cast<std::uint8_t>(sample.expected[0x31] ? 0x20 : 0) |
                                 static_cast<std::uint8_t>(sample.expected[0xD1] ? 0xC0 : 0);
    EXPECT_EQ(single[counted], tally[counted]) << "single reads:" << Nonzero(single);
  }
}

TEST(SerialDeviceCounted, AReadAfterABulkSampleSetsItsDeltasAgainstTheSamplesEnd) {
  auto lines = std::make_unique<FakeLines>();
  lines->cts_pulses = PulsesFrom({{10, 200}, {250, 400}});
  auto port = OpenAtSampleStart(std::move(lines));
  Tally tally{};
  port->TallyModemStatus(100, tally.data());
  EXPECT_EQ(tally, TallyOf({{0x11, 1}, {0x10, 99}}));
  EXPECT_EQ(port->ReadModemStatus(), 0x10) << "the rise was the sample's; no second count for it";
  // The sample ends at 100 us and the read above takes the clock to 101. Adding 98 and the next
  // read's own microsecond reaches 200, where CTS falls. The read spends its time before it looks
  // at the lines; otherwise it would look at 199 and find CTS still high.
  Backend().SpendMicroseconds(98);
  EXPECT_EQ(port->ReadModemStatus(), 0x01) << "CTS fell after the sample";
  // From 200 to 249, and the read's own microsecond reaches the rise at 250.
  Backend().SpendMicroseconds(49);
  EXPECT_EQ(port->ReadModemStatus(), 0x11) << "a new rise";
}

struct CountersGone {
  const char* name;
  int counts_answers;    // Counts() calls the driver answers: the port's opening takes one, each sample two
  int samples_before;    // samples answered from the counters first
  // It is 200 where the counters fail at the end of the sample: its 100 us have already passed,
  // and polling takes another 100.
  std::uint64_t sample_us;  // the polled sample's time
  bool warned;           // the port said it stopped counting
};

TEST(SerialDeviceCounted, WithoutTheDriversCountersTheSampleIsPolledReadByRead) {
  // The number of answers picks the moment of failure. Opening takes one and a sample one at each
  // end, so 2 runs out at the end of the first sample and 3 at the start of the second.
  const std::vector<CountersGone> cases = {
      {"the driver keeps no counters", 0, 0, 100, false},
      {"the driver refuses them at the first sample", 1, 0, 100, true},
      {"the driver loses them during the sample: polled after it", 2, 0, 200, true},
      {"the driver loses them between two samples", 3, 1, 100, true},
  };
  // CTS high 5 us of every 10: polled, each period gives 0x11, three 0x10, 0x01 and four 0x00.
  std::vector<std::pair<int, int>> pulses;
  // Forty periods cover 400 us, enough for the longest case. Samples are 100 us long, so each one
  // starts at the same point of a period.
  for (int period = 0; period < 40; ++period) pulses.push_back({period * 10 + 3, period * 10 + 8});
  // In one period the reads look at 1 to 10 us: 1 and 2 are low, 3 is the rise, 4 to 7 are high, 8
  // is the fall, 9 and 10 are low. Ten periods give the numbers here.
  const Tally polled = TallyOf({{0x11, 10}, {0x10, 40}, {0x01, 10}, {0x00, 40}});
  for (const CountersGone& gone : cases) {
    SCOPED_TRACE(gone.name);
    auto lines = std::make_unique<FakeLines>();
    lines->cts_pulses = PulsesFrom(pulses);
    lines->counts_answers = gone.counts_answers;
    FakeLines* fake = lines.get();
    auto port = OpenAtSampleStart(std::move(lines));
    EXPECT_EQ(port->CountsPulses(), gone.counts_answers > 0);
    ::testing::internal::CaptureStderr();
    for (int sample = 0; sample < gone.samples_before; ++sample) {
      Tally counted{};
      port->TallyModemStatus(100, counted.data());
      // CTS is low at the sample's end, so the 90 reads that are no rise all give 0x00; polling
      // would have shown 0x10 and 0x01 too.
      EXPECT_EQ(counted, TallyOf({{0x11, 10}, {0x00, 90}})) << "answered from the counters";
    }
    const std::uint64_t start = testing::VirtualMicroseconds();
    const int levels_before = fake->levels_calls;
    Tally tally{};
    port->TallyModemStatus(100, tally.data());
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tally, polled) << "got" << Nonzero(tally);
    EXPECT_EQ(testing::VirtualMicroseconds() - start, gone.sample_us);
    EXPECT_GE(fake->levels_calls - levels_before, 100) << "one TIOCMGET a read";
    EXPECT_FALSE(port->CountsPulses());
    if (gone.warned) {
      EXPECT_NE(said.find("stopped counting the CTS pulses; polling the lines"), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    } else {
      EXPECT_EQ(said, "") << "the start-up line said so already";
    }
  }
}

TEST(SerialDevice, TheFirstUseSaysOnceWhetherTheDriverCountsThePulses) {
  struct Opening {
    bool driver_counts;
    const char* line;
    int levels_calls_for_a_sample;
  };
  const std::vector<Opening> openings = {
      {true, "quarne: COM2 (/dev/ttyUSB7): CTS pulses counted by the driver\n", 2},
      {false, "quarne: COM2 (/dev/ttyUSB7): the driver keeps no pulse count; polling the lines\n", 1000},
  };
  for (const Opening& opening : openings) {
    SCOPED_TRACE(opening.line);
    testing::FreshHeadlessMachine();
    FakeLines* fake = nullptr;
    std::string opened;
    // Stands in for opening the device: it notes the path and hands out a fake. `fake` stays null
    // until the backend calls it, which is how the test sees when the port is opened.
    auto open = [&](const std::string& path, std::string&) -> std::unique_ptr<ModemLines> {
      opened = path;
      auto lines = std::make_unique<FakeLines>();
      if (!opening.driver_counts) lines->counts.reset();
      fake = lines.get();
      return lines;
    };
    ::testing::internal::CaptureStderr();
    std::unique_ptr<SerialPortBackend> backend = MakeSerialDeviceBackend(2, "/dev/ttyUSB7", open);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a port not yet used is not opened";
    EXPECT_EQ(fake, nullptr);
    ::testing::internal::CaptureStderr();
    // A write to the control register counts as a first use, so the device is opened here and not
    // at the first read.
    backend->WriteModemControl(3);
    ASSERT_NE(fake, nullptr);
    const int levels_before = fake->levels_calls;
    Tally tally{};
    backend->TallyModemStatus(1000, tally.data());
    // One more read after the sample shows that the message is not repeated, and accounts for the
    // + 1 below.
    backend->ReadModemStatus();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), opening.line);
    EXPECT_EQ(opened, "/dev/ttyUSB7");
    EXPECT_EQ(fake->levels_calls - levels_before, opening.levels_calls_for_a_sample + 1) << "the way it said";
    // The 1000 reads of the sample and the single read take 1001 us whether the lines are polled
    // or the counters used.
    EXPECT_EQ(testing::VirtualMicroseconds(), 1001u);
  }
}

TEST(SerialDevice, ADeviceThatCannotBeOpenedWarnsOnceAtFirstUseAndReadsNeverCount) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  const std::string path = (folder / "ttyS9").string();
  ::testing::internal::CaptureStderr();
  // No opener is passed, so this goes through the default one and meets a path that does not
  // exist.
  std::unique_ptr<SerialPortBackend> backend = MakeSerialDeviceBackend(1, path);
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a port not yet used is not opened";
  ::testing::internal::CaptureStderr();
  backend->WriteModemControl(3);
  // The write above has already tried to open the device; these reads must give 0xFF without a
  // second attempt to warn.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(backend->ReadModemStatus(), 0xFF);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("COM1"), std::string::npos) << warning;
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find("No such file or directory"), std::string::npos) << warning;
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST(SerialDevice, AFileThatIsNoSerialPortIsRefusedWithItsReason) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "plain", "x");
  std::string reason;
  // The file exists and can be read, so the refusal is about what it is and not about a failed
  // open.
  EXPECT_EQ(OpenModemLines((folder / "plain").string(), reason), nullptr);
  EXPECT_NE(reason.find("not a serial port"), std::string::npos) << reason;
}

}  // namespace
}  // namespace quarne
