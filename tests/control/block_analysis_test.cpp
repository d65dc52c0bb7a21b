#include "control/block_analysis.h"

#include "screen/readouts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "machine/graphics.h"
#include "machine/trace.h"
#include "screen/main_screen.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::PixelsEqual;

std::vector<std::uint8_t> Snapshot(int x1, int y1, int x2, int y2) {
  std::vector<std::uint8_t> pixels(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, pixels);
  return pixels;
}

class BlockAnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
    state.settings.Language = "GB";
    state.settings.Threshold = 10;
    state.hour.CurrentHour = 5;
    state.chart.ChartScale = 1.0;
  }
  // The block as runs of (count, value), filling all 255 samples.
  void FillBlock(std::initializer_list<std::pair<int, int>> runs) {
    std::size_t i = 0;
    for (const auto& [count, value] : runs)
      for (int n = 0; n < count; ++n) state.samples.SampleBlock.at(i++) = static_cast<std::int16_t>(value);
    ASSERT_EQ(i, 255u) << "a block holds 255 samples";
  }
  StationState state;
};

class EqualBlockTest : public BlockAnalysisTest, public ::testing::WithParamInterface<int> {};

TEST_P(EqualBlockTest, EqualSamplesHaveNoDispersionAndNoEchoAtAnyThreshold) {
  const int v = GetParam();
  FillBlock({{255, v}});
  state.settings.Threshold = 0;
  AnalyseBlock(state);
  EXPECT_EQ(state.block.Flux, v);
  EXPECT_EQ(state.block.SampleMin, v);
  EXPECT_EQ(state.block.SampleMax, v);
  EXPECT_EQ(state.block.Midrange, v);
  EXPECT_EQ(state.block.Dispersion, 0);
  EXPECT_EQ(state.hour.EchoCount, 0);
  EXPECT_EQ(state.block.FluxText, std::to_string(v));
  // The midrange line covers the mean line and the capped bar beneath them.
  EXPECT_TRUE(PixelsEqual(320 + v, 110, 320 + v, 215, Cyan));
}

INSTANTIATE_TEST_SUITE_P(Values, EqualBlockTest, ::testing::Values(0, 1, 100, 254));

TEST_F(BlockAnalysisTest, BarsGrowTwoPixelsASampleUpToACapOf52AndValue255HasNone) {
  // Mean 28515 / 255 = 111.8 (Flux 112); range 40..255 (Midrange 148).
  FillBlock({{52, 40}, {51, 60}, {60, 80}, {1, 100}, {86, 200}, {5, 255}});
  AnalyseBlock(state);
  ASSERT_EQ(state.block.Flux, 112);
  ASSERT_EQ(state.block.Midrange, 148);

  struct Column {
    int value, top;
  };
  for (const Column column : {Column{40, 111}, Column{60, 113}, Column{80, 111}, Column{100, 213},
                              Column{200, 111}, Column{0, 215}, Column{254, 215}}) {
    const int x = 320 + column.value;
    EXPECT_TRUE(PixelsEqual(x, column.top, x, 215, Yellow)) << "value " << column.value;
    EXPECT_TRUE(PixelsEqual(x, 110, x, column.top - 1, Black)) << "value " << column.value;
  }
  EXPECT_TRUE(PixelsEqual(575, 110, 575, 215, Black)) << "the value 255 has no bar, not even a base point";
  EXPECT_TRUE(PixelsEqual(432, 110, 432, 215, LightRed)) << "the mean line";
  EXPECT_TRUE(PixelsEqual(468, 110, 468, 215, Cyan)) << "the midrange line";
  EXPECT_EQ(GetColor(), LightGreen);
}

TEST_F(BlockAnalysisTest, AnAllZeroBlockIsTheSignalLostCase) {
  FillBlock({{255, 0}});
  state.settings.Threshold = 0;
  AnalyseBlock(state);
  EXPECT_EQ(state.block.FluxText, "0");
  EXPECT_EQ(state.block.Midrange, 0);
  EXPECT_EQ(state.block.Dispersion, 0);
  EXPECT_EQ(state.hour.EchoCount, 0);
  EXPECT_FALSE(state.block.RecalibrationRequest);
}

TEST_F(BlockAnalysisTest, OneSaturatedSampleAmongTheReferenceLevelIsAStrongEcho) {
  for (const auto& [threshold, echoes] : {std::pair{62, 1}, std::pair{63, 0}}) {
    FillBlock({{254, 127}, {1, 255}});
    state.hour.EchoCount = 0;
    state.settings.Threshold = static_cast<std::int16_t>(threshold);
    AnalyseBlock(state);
    EXPECT_EQ(state.block.Flux, 128) << "mean 127.5 rounds up";
    EXPECT_EQ(state.block.SampleMin, 127);
    EXPECT_EQ(state.block.SampleMax, 255);
    EXPECT_EQ(state.block.Midrange, 191);
    EXPECT_EQ(state.block.Dispersion, 63);
    EXPECT_EQ(state.hour.EchoCount, echoes) << "threshold " << threshold;
  }
}

struct MidrangeCase {
  int min, max, midrange;
};
void PrintTo(const MidrangeCase& c, std::ostream* out) { *out << "range " << c.min << ".." << c.max; }

class MidrangeTest : public BlockAnalysisTest, public ::testing::WithParamInterface<MidrangeCase> {};

TEST_P(MidrangeTest, HalfTheRangeRoundsUp) {
  FillBlock({{254, GetParam().min}, {1, GetParam().max}});
  AnalyseBlock(state);
  EXPECT_EQ(state.block.Midrange, GetParam().midrange);
}

INSTANTIATE_TEST_SUITE_P(Ranges, MidrangeTest,
                         ::testing::Values(MidrangeCase{10, 13, 12}, MidrangeCase{10, 12, 11},
                                           MidrangeCase{0, 1, 1}, MidrangeCase{0, 255, 128}));

struct EchoTestCase {
  int dispersion, threshold;
  bool echo;
};
void PrintTo(const EchoTestCase& c, std::ostream* out) {
  *out << "Dispersion " << c.dispersion << ", Threshold " << c.threshold;
}

class EchoThresholdTest : public BlockAnalysisTest, public ::testing::WithParamInterface<EchoTestCase> {};

TEST_P(EchoThresholdTest, AnEchoNeedsADispersionAboveTheThreshold) {
  // 254 samples at 100 and one at 100 + 2d: Flux 100, Midrange 100 + d.
  FillBlock({{254, 100}, {1, 100 + 2 * GetParam().dispersion}});
  state.settings.Threshold = static_cast<std::int16_t>(GetParam().threshold);
  state.hour.EchoCount = 6;
  state.settings.BurstLine = 1;
  AnalyseBlock(state);
  ASSERT_EQ(state.block.Dispersion, GetParam().dispersion);
  EXPECT_EQ(state.hour.EchoCount, GetParam().echo ? 7 : 6);
  EXPECT_EQ(state.settings.BurstLine, GetParam().echo ? 2 : 1) << "an echo asks for the burst and the hour's write";
}

INSTANTIATE_TEST_SUITE_P(Thresholds, EchoThresholdTest,
                         ::testing::Values(EchoTestCase{10, 10, false}, EchoTestCase{11, 10, true},
                                           EchoTestCase{25, 25, false}, EchoTestCase{26, 25, true},
                                           EchoTestCase{1, 0, true}, EchoTestCase{0, 0, false}));

struct SaturationCase {
  int samples_at_254;  // the others at 255
  bool saturated;
};
void PrintTo(const SaturationCase& c, std::ostream* out) { *out << c.samples_at_254 << " samples at 254"; }

class SaturationTest : public BlockAnalysisTest, public ::testing::WithParamInterface<SaturationCase> {};

TEST_P(SaturationTest, AMeanOf254Point5OrMoreAsksForRecalibration) {
  const int low = GetParam().samples_at_254;
  FillBlock({{low, 254}, {255 - low, 255}});
  AnalyseBlock(state);
  EXPECT_EQ(state.block.Flux, GetParam().saturated ? 255 : 254);
  EXPECT_EQ(state.block.RecalibrationRequest, GetParam().saturated);
}

// 127 at 254: mean 254.502; 128: 254.498; 153: exactly 254.4.
INSTANTIATE_TEST_SUITE_P(Means, SaturationTest,
                         ::testing::Values(SaturationCase{0, true}, SaturationCase{127, true},
                                           SaturationCase{128, false}, SaturationCase{153, false}));

TEST_F(BlockAnalysisTest, AnEchoUpdatesItsReadoutAndTheHourBarAndIndexesOnlyWhileRecording) {
  testing::TempFolder folder(true);
  state.raw.EchoIndexFile = "05010305.NDX";
  const auto echo_readout = Snapshot(480, 321, 548, 345);
  const auto chart = Snapshot(30, 370, 608, 470);

  FillBlock({{254, 100}, {1, 100}});
  AnalyseBlock(state);
  EXPECT_EQ(Snapshot(480, 321, 548, 345), echo_readout) << "no echo: the count stays";
  EXPECT_EQ(Snapshot(30, 370, 608, 470), chart);

  FillBlock({{254, 100}, {1, 160}});
  AnalyseBlock(state);
  EXPECT_EQ(state.hour.EchoCount, 1);
  EXPECT_NE(Snapshot(480, 321, 548, 345), echo_readout) << "the count is redrawn";
  EXPECT_NE(Snapshot(30, 370, 608, 470), chart) << "the hour's bar is redrawn";
  EXPECT_FALSE(std::filesystem::exists(folder / "05010305.NDX")) << "recording off: nothing on disk";

  testing::WriteFile(folder / "05010305.NDX", "");  // started with the hour's raw files
  state.settings.RawRecording = true;
  state.raw.BlockStartPosition = 255;
  state.raw.BlockEndPosition = 510;
  AnalyseBlock(state);
  EXPECT_EQ(state.hour.EchoCount, 2);
  EXPECT_EQ(testing::SplitCrLfLines(testing::ReadFile(folder / "05010305.NDX")).size(), 1u);
}

TEST_F(BlockAnalysisTest, TheScratchTableLeavesTheSampleCountersAtZero) {
  FillBlock({{200, 0x11}, {55, 0x01}});
  AnalyseBlock(state);
  EXPECT_EQ(state.sampling.StatusTally[0x11], 0);
  EXPECT_EQ(state.sampling.StatusTally[0x01], 0);
}

TEST_F(BlockAnalysisTest, SignalLostWarnsInBothPanelsAndBeepsOnce) {
  for (const char* language : {"FR", "GB"}) {
    state.settings.Language = language;
    const bool french = state.settings.Language == "FR";
    FillTraceArea();
    const auto before = Snapshot(0, 0, 639, 479);
    SetColor(LightRed);
    OutTextXY(325, 310, french ? "Perte du signal !" : "Input signal lost !");
    SetColor(White);
    OutTextXY(90, 120, french ? "PERTE DU SIGNAL !" : "Input signal lost ! ");
    const auto expected = Snapshot(0, 0, 639, 479);
    PutImage(0, 0, before);

    testing::TempFolder folder;
    OpenTrace((folder / "trace").c_str());
    const std::uint64_t before_us = testing::VirtualMicroseconds();
    SetColor(Black);
    DrawSignalLostWarning(state.settings);
    CloseTrace();
    EXPECT_EQ(Snapshot(0, 0, 639, 479), expected) << language;
    EXPECT_EQ(testing::VirtualMicroseconds() - before_us, 150'000u) << "the 150 ms alert beep";
    EXPECT_NE(testing::ReadFile(folder / "trace").find("beep"), std::string::npos);
    EXPECT_EQ(GetColor(), LightGreen);
  }
}

}  // namespace
}  // namespace quarne
