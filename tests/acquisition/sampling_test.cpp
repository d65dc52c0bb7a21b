#include "acquisition/sampling.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <string>

#include "acquisition/test_ports.h"
#include "platform/graphics.h"
#include "platform/serial_msr_file.h"
#include "platform/trace.h"
#include "screen/main_screen.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CountPixels;
using testing::CountScreenPixels;
using testing::PixelsEqual;
using testing::VirtualMicroseconds;

// A machine with the main screen built (its saved images are the trace panel's blank)
// and `status_bytes` replayed on COM1, 1 us a read.
class SamplingTest : public ::testing::Test {
 protected:
  void UseStatusBytes(const std::string& status_bytes) {
    InstallSerialBackend(1, std::make_unique<MsrFilePort>(status_bytes));
    state.PortBase = Com1Base;
  }
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
    UseStatusBytes("\x11");
  }
  StationState state;
};

struct StatusByteCase {
  std::uint8_t status;
  bool counts;
};

void PrintTo(const StatusByteCase& c, std::ostream* out) { *out << "status 0x" << std::hex << int{c.status}; }

class StatusByteTest : public SamplingTest, public ::testing::WithParamInterface<StatusByteCase> {};

TEST_P(StatusByteTest, OnlyTheFreshRisingEdgeWithNothingElseCounts) {
  UseStatusBytes(std::string(1, static_cast<char>(GetParam().status)));
  state.SamplingCount = 40;
  EXPECT_EQ(TakeSample(state), GetParam().counts ? 40 : 0);
  EXPECT_EQ(state.StatusTally[GetParam().status], 40) << "every read is tallied under its byte";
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
  state.SamplingCount = GetParam().sampling_count;
  const std::uint64_t before_us = VirtualMicroseconds();
  EXPECT_EQ(TakeSample(state), GetParam().sample);
  EXPECT_EQ(VirtualMicroseconds() - before_us, static_cast<std::uint64_t>(GetParam().reads))
      << "each replayed read costs 1 us";
  EXPECT_EQ(state.PollCounter, GetParam().reads);
  EXPECT_EQ(state.StatusTally[0x11], GetParam().reads) << "the tally itself is not clamped";
}

INSTANTIATE_TEST_SUITE_P(Counts, ReadCountTest,
                         ::testing::Values(ReadCountCase{127.5, 128, 128}, ReadCountCase{128, 128, 128},
                                           ReadCountCase{0.2, 1, 1}, ReadCountCase{0, 0, 0},
                                           ReadCountCase{-3, 0, 0}, ReadCountCase{254, 254, 254},
                                           ReadCountCase{255, 255, 255}, ReadCountCase{256, 256, 255},
                                           ReadCountCase{300, 300, 255}));

TEST_F(SamplingTest, AReplayedSequenceCountsItsRisingEdgesAndGoesOnWhereItStopped) {
  UseStatusBytes(std::string("\x11\x10\x11\x01\x13", 5));
  state.SamplingCount = 12;  // bytes 0..11: 0x11 at 0, 2, 5, 7, 10
  EXPECT_EQ(TakeSample(state), 5);
  EXPECT_EQ(state.StatusTally[0x10], 3);
  EXPECT_EQ(state.StatusTally[0x01], 2);
  EXPECT_EQ(state.StatusTally[0x13], 2);
  state.StatusTally[0x11] = 0;
  state.SamplingCount = 3;  // bytes 12..14: 0x11, 0x01, 0x13
  EXPECT_EQ(TakeSample(state), 1);
}

TEST_F(SamplingTest, ReadsThePortOfPortBaseOnly) {
  auto com2 = std::make_unique<testing::PulseRatePort>(1.0);
  testing::PulseRatePort& com2_port = *com2;
  InstallSerialBackend(2, std::move(com2));
  state.PortBase = Com2Base;
  state.SamplingCount = 7;
  EXPECT_EQ(TakeSample(state), 7);
  EXPECT_EQ(com2_port.reads, 7);
  EXPECT_EQ(VirtualMicroseconds(), 0u) << "COM1's replay was not read";
}

TEST_F(SamplingTest, AcquireSampleStoresAdvancesAndStartsEachCountFromZero) {
  state.SamplingCount = 10;
  state.SampleIndex = 0;
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_EQ(state.SampleBlock[0], 10);
  EXPECT_EQ(state.SampleBlock[1], 10) << "the 0x11 counter was cleared after the first sample";
  EXPECT_EQ(state.SampleIndex, 2);
  EXPECT_EQ(state.StatusTally[0x11], 0);
  state.SampleIndex = 253;
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_TRUE(AcquireSample(state)) << "the 255th sample completes the block";
  EXPECT_EQ(state.SampleIndex, 255);
}

TEST_F(SamplingTest, RecordingWritesOneByteForEveryAcquiredSampleAndNoneForTheBurst) {
  testing::TempFolder folder;
  std::FILE* raw = std::fopen((folder / "raw").c_str(), "wb");
  ASSERT_NE(raw, nullptr);
  state.RawFileHandle = raw;
  state.RawRecording = true;
  state.SamplingCount = 42;
  ReferenceBurst(state);
  state.SampleIndex = state.PreviousIndex = 0;
  AcquireSample(state);
  AcquireSample(state);
  state.RawRecording = false;
  AcquireSample(state);
  std::fclose(raw);
  state.RawFileHandle = nullptr;
  EXPECT_EQ(testing::ReadFile(folder / "raw"), std::string("\x2A\x2A", 2));
}

TEST_F(SamplingTest, ThePlottingStepJoinsThePreviousPointToTheNewOne) {
  ClearDevice();
  SetColor(LightGreen);
  state.PreviousIndex = 4;
  state.PreviousValue = 20;
  state.SampleIndex = 5;
  PlotSample(state, 60);
  EXPECT_EQ(GetPixel(34, 120), LightGreen);
  EXPECT_EQ(GetPixel(35, 160), LightGreen);
  EXPECT_EQ(CountScreenPixels(LightGreen), 41) << "one pixel per row of a steep one-pixel line";
  EXPECT_EQ(state.PreviousIndex, 5);
  EXPECT_EQ(state.PreviousValue, 60);
}

TEST_F(SamplingTest, AfterResetTraceTheFirstSegmentIsVerticalAtX30) {
  SetColor(Yellow);
  Bar(30, 100, 285, 356);  // an old block's trace
  state.SampleIndex = 255;
  state.PreviousIndex = 254;
  state.PreviousValue = 200;
  ResetTrace(state);
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black)) << "the blank trace panel is back";
  EXPECT_EQ(state.SampleIndex, 0);
  EXPECT_EQ(state.PreviousIndex, 0);
  EXPECT_EQ(state.PreviousValue, 200) << "the last point survives the reset";

  SetColor(LightGreen);
  state.SamplingCount = 50;
  AcquireSample(state);
  EXPECT_TRUE(PixelsEqual(30, 150, 30, 300, LightGreen));
  EXPECT_EQ(CountPixels(30, 100, 285, 356, LightGreen), 151) << "nothing beside the vertical segment";
}

TEST_F(SamplingTest, TheReferenceBurstDrawsTenSamplesThenLeavesTheBlankPanel) {
  SetColor(Yellow);
  Bar(30, 100, 285, 356);
  state.SampleIndex = state.PreviousIndex = 0;
  state.PreviousValue = ReferenceLevel;
  state.SamplingCount = 33;
  const std::uint64_t before_us = VirtualMicroseconds();
  ReferenceBurst(state);
  EXPECT_EQ(VirtualMicroseconds() - before_us, 10u * 33u) << "ten samples of 33 reads";
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black));
  EXPECT_EQ(state.SampleIndex, 10);
  EXPECT_EQ(state.PreviousIndex, 9);
  EXPECT_EQ(state.PreviousValue, 33) << "the first acquisition segment starts at the burst's last sample";
  EXPECT_EQ(state.StatusTally[0x11], 0);
  EXPECT_EQ(GetColor(), LightGreen);
}

TEST_F(SamplingTest, TheReferenceLineIsCyanAtY227AcrossTheTracePanel) {
  ClearDevice();
  DrawReferenceLine(state);
  EXPECT_TRUE(PixelsEqual(30, 227, 285, 227, Cyan));
  EXPECT_EQ(CountScreenPixels(Cyan), 256);
}

TEST_F(SamplingTest, TheLegendPointsAtTheLineInBlackInEitherLanguage) {
  for (const char* language : {"FR", "GB"}) {
    state.Language = language;
    const std::string cp437 = state.Language == "FR" ? "\x11 Niveau de R\x82" "f\x82rence" : "\x11 Reference Level";
    SetColor(Cyan);
    Bar(0, 0, 639, 479);
    SetColor(Black);
    OutTextXY437(295, 225, cp437);
    std::vector<std::uint8_t> expected(ImageSize(0, 0, 639, 479));
    GetImage(0, 0, 639, 479, expected);

    SetColor(Cyan);
    Bar(0, 0, 639, 479);
    DrawReferenceLegend(state);
    std::vector<std::uint8_t> drawn(expected.size());
    GetImage(0, 0, 639, 479, drawn);
    EXPECT_EQ(drawn, expected) << language;
    EXPECT_EQ(GetColor(), Black);
  }
}

TEST_F(SamplingTest, TheInterfaceIsPoweredWithMcr3AndASecondOfWaitAndDroppedOnlyOnAComPort) {
  auto port = std::make_unique<testing::PulseRatePort>(0.0);
  testing::PulseRatePort& box = *port;
  InstallSerialBackend(3, std::move(port));
  state.PortBase = Com3Base;
  RaiseInterfaceLines(state);
  EXPECT_EQ(VirtualMicroseconds(), 1'000'000u);
  DropInterfaceLines(state);
  EXPECT_EQ(box.mcr_writes, (std::vector<int>{3, 0}));

  testing::TempFolder folder;
  OpenTrace((folder / "trace").c_str());
  for (const std::uint16_t base : {std::uint16_t{0}, std::uint16_t{0x300}}) {
    state.PortBase = base;
    DropInterfaceLines(state);
  }
  CloseTrace();
  EXPECT_EQ(testing::ReadFile(folder / "trace"), "") << "no port chosen: no register is written";
}

}  // namespace
}  // namespace quarne
