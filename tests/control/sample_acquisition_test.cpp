#include "control/sample_acquisition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "acquisition/sampling_fixture.h"
#include "machine/graphics.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CountPixels;
using testing::PixelsEqual;
using testing::VirtualMicroseconds;

using SampleAcquisition = testing::SamplingTest;

TEST_F(SampleAcquisition, AcquireSampleStoresAdvancesAndStartsEachCountFromZero) {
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

TEST_F(SampleAcquisition, RecordingWritesOneByteForEveryAcquiredSampleAndNoneForTheBurst) {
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

TEST_F(SampleAcquisition, AfterResetTraceTheFirstSegmentIsVerticalAtX30) {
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

TEST_F(SampleAcquisition, TheReferenceBurstDrawsTenSamplesThenLeavesTheBlankPanel) {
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

}  // namespace
}  // namespace quarne
