#include "acquisition/sampling.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "acquisition/sampling_fixture.h"
#include "acquisition/test_ports.h"
#include "machine/trace.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::SamplingTest;
using testing::VirtualMicroseconds;

struct StatusByteCase {
  std::uint8_t status;
  bool counts;
};

void PrintTo(const StatusByteCase& c, std::ostream* out) { *out << "status 0x" << std::hex << int{c.status}; }

class StatusByteTest : public SamplingTest, public ::testing::WithParamInterface<StatusByteCase> {};

TEST_P(StatusByteTest, OnlyTheFreshRisingEdgeWithNothingElseCounts) {
  UseStatusBytes(std::string(1, static_cast<char>(GetParam().status)));
  state.settings.SamplingCount = 40;
  EXPECT_EQ(TakeSample(state.settings, state.sampling), GetParam().counts ? 40 : 0);
  EXPECT_EQ(state.sampling.StatusTally[GetParam().status], 40) << "every read is tallied under its byte";
}

INSTANTIATE_TEST_SUITE_P(Bytes, StatusByteTest,
                         ::testing::Values(StatusByteCase{0x11, true}, StatusByteCase{0x10, false},
                                           StatusByteCase{0x01, false}, StatusByteCase{0x13, false},
                                           StatusByteCase{0x31, false}, StatusByteCase{0x91, false},
                                           StatusByteCase{0x00, false}, StatusByteCase{0xFF, false}));

struct ReadCountCase {
  double sampling_count;
  int reads;
  int sample;
};

void PrintTo(const ReadCountCase& c, std::ostream* out) { *out << "SamplingCount " << c.sampling_count; }

class ReadCountTest : public SamplingTest, public ::testing::WithParamInterface<ReadCountCase> {};

TEST_P(ReadCountTest, ReadsTheCeilingOfTheCountAndClampsTheSampleAt255) {
  state.settings.SamplingCount = GetParam().sampling_count;
  const std::uint64_t before_us = VirtualMicroseconds();
  EXPECT_EQ(TakeSample(state.settings, state.sampling), GetParam().sample);
  EXPECT_EQ(VirtualMicroseconds() - before_us, static_cast<std::uint64_t>(GetParam().reads))
      << "each replayed read costs 1 us";
  EXPECT_EQ(state.sampling.PollCounter, GetParam().reads);
  EXPECT_EQ(state.sampling.StatusTally[0x11], GetParam().reads) << "the tally itself is not clamped";
}

INSTANTIATE_TEST_SUITE_P(Counts, ReadCountTest,
                         ::testing::Values(ReadCountCase{127.5, 128, 128}, ReadCountCase{128, 128, 128},
                                           ReadCountCase{0.2, 1, 1}, ReadCountCase{0, 0, 0},
                                           ReadCountCase{-3, 0, 0}, ReadCountCase{254, 254, 254},
                                           ReadCountCase{255, 255, 255}, ReadCountCase{256, 256, 255},
                                           ReadCountCase{300, 300, 255}));

TEST_F(SamplingTest, AReplayedSequenceCountsItsRisingEdgesAndGoesOnWhereItStopped) {
  UseStatusBytes(std::string("\x11\x10\x11\x01\x13", 5));
  state.settings.SamplingCount = 12;  // bytes 0..11: 0x11 at 0, 2, 5, 7, 10
  EXPECT_EQ(TakeSample(state.settings, state.sampling), 5);
  EXPECT_EQ(state.sampling.StatusTally[0x10], 3);
  EXPECT_EQ(state.sampling.StatusTally[0x01], 2);
  EXPECT_EQ(state.sampling.StatusTally[0x13], 2);
  state.sampling.StatusTally[0x11] = 0;
  state.settings.SamplingCount = 3;  // bytes 12..14: 0x11, 0x01, 0x13
  EXPECT_EQ(TakeSample(state.settings, state.sampling), 1);
}

TEST_F(SamplingTest, ReadsThePortOfPortBaseOnly) {
  auto com2 = std::make_unique<testing::PulseRatePort>(1.0);
  testing::PulseRatePort& com2_port = *com2;
  InstallSerialBackend(2, std::move(com2));
  state.settings.PortBase = Com2Base;
  state.settings.SamplingCount = 7;
  EXPECT_EQ(TakeSample(state.settings, state.sampling), 7);
  EXPECT_EQ(com2_port.reads, 7);
  EXPECT_EQ(VirtualMicroseconds(), 0u) << "COM1's replay was not read";
}

TEST_F(SamplingTest, TheInterfaceIsPoweredWithMcr3AndASecondOfWaitAndDroppedOnlyOnAComPort) {
  auto port = std::make_unique<testing::PulseRatePort>(0.0);
  testing::PulseRatePort& box = *port;
  InstallSerialBackend(3, std::move(port));
  state.settings.PortBase = Com3Base;
  RaiseInterfaceLines(state.settings);
  EXPECT_EQ(VirtualMicroseconds(), 1'000'000u);
  DropInterfaceLines(state.settings);
  EXPECT_EQ(box.mcr_writes, (std::vector<int>{3, 0}));

  testing::TempFolder folder;
  OpenTrace((folder / "trace").c_str());
  for (const std::uint16_t base : {std::uint16_t{0}, std::uint16_t{0x300}}) {
    state.settings.PortBase = base;
    DropInterfaceLines(state.settings);
  }
  CloseTrace();
  EXPECT_EQ(testing::ReadFile(folder / "trace"), "") << "no port chosen: no register is written";
}

}  // namespace
}  // namespace quarne
