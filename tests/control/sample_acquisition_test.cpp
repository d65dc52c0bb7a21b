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
  state.settings.SamplingCount = 10;
  state.samples.SampleIndex = 0;
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_EQ(state.samples.SampleBlock[0], 10);
  EXPECT_EQ(state.samples.SampleBlock[1], 10) << "the 0x11 counter was cleared after the first sample";
  EXPECT_EQ(state.samples.SampleIndex, 2);
  EXPECT_EQ(state.sampling.StatusTally[0x11], 0);
  state.samples.SampleIndex = 253;
  EXPECT_FALSE(AcquireSample(state));
  EXPECT_TRUE(AcquireSample(state)) << "the 255th sample completes the block";
  EXPECT_EQ(state.samples.SampleIndex, 255);
}

TEST_F(SampleAcquisition, RecordingWritesOneByteForEveryAcquiredSampleAndNoneForTheBurst) {
  testing::TempFolder folder;
  std::FILE* raw = std::fopen((folder / "raw").c_str(), "wb");
  ASSERT_NE(raw, nullptr);
  state.raw.RawFileHandle = raw;
  state.settings.RawRecording = true;
  state.settings.SamplingCount = 42;
  ReferenceBurst(state);
  state.samples.SampleIndex = state.samples.PreviousIndex = 0;
  AcquireSample(state);
  AcquireSample(state);
  state.settings.RawRecording = false;
  AcquireSample(state);
  std::fclose(raw);
  state.raw.RawFileHandle = nullptr;
  EXPECT_EQ(testing::ReadFile(folder / "raw"), std::string("\x2A\x2A", 2));
}

TEST_F(SampleAcquisition, AfterResetTraceTheFirstSegmentIsVerticalAtX30) {
  SetColor(Yellow);
  Bar(30, 100, 285, 356);  // an old block's trace
  state.samples.SampleIndex = 255;
  state.samples.PreviousIndex = 254;
  state.samples.PreviousValue = 200;
  ResetTrace(state);
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black)) << "the blank trace panel is back";
  EXPECT_EQ(state.samples.SampleIndex, 0);
  EXPECT_EQ(state.samples.PreviousIndex, 0);
  EXPECT_EQ(state.samples.PreviousValue, 200) << "the last point survives the reset";

  SetColor(LightGreen);
  state.settings.SamplingCount = 50;
  AcquireSample(state);
  EXPECT_TRUE(PixelsEqual(30, 150, 30, 300, LightGreen));
  EXPECT_EQ(CountPixels(30, 100, 285, 356, LightGreen), 151) << "nothing beside the vertical segment";
}

TEST_F(SampleAcquisition, TheReferenceBurstDrawsTenSamplesThenLeavesTheBlankPanel) {
  SetColor(Yellow);
  Bar(30, 100, 285, 356);
  state.samples.SampleIndex = state.samples.PreviousIndex = 0;
  state.samples.PreviousValue = ReferenceLevel;
  state.settings.SamplingCount = 33;
  const std::uint64_t before_us = VirtualMicroseconds();
  ReferenceBurst(state);
  EXPECT_EQ(VirtualMicroseconds() - before_us, 10u * 33u) << "ten samples of 33 reads";
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black));
  EXPECT_EQ(state.samples.SampleIndex, 10);
  EXPECT_EQ(state.samples.PreviousIndex, 9);
  EXPECT_EQ(state.samples.PreviousValue, 33) << "the first acquisition segment starts at the burst's last sample";
  EXPECT_EQ(state.sampling.StatusTally[0x11], 0);
  EXPECT_EQ(GetColor(), LightGreen);
}

}  // namespace
}  // namespace quarne
