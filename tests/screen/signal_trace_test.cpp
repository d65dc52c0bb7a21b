#include "screen/signal_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "acquisition/sampling_fixture.h"
#include "machine/graphics.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::CountScreenPixels;
using testing::PixelsEqual;

using SignalTrace = testing::SamplingTest;

TEST_F(SignalTrace, ThePlottingStepJoinsThePreviousPointToTheNewOne) {
  ClearDevice();
  SetColor(LightGreen);
  state.samples.PreviousIndex = 4;
  state.samples.PreviousValue = 20;
  state.samples.SampleIndex = 5;
  PlotSample(state.samples, 60);
  EXPECT_EQ(GetPixel(34, 120), LightGreen);
  EXPECT_EQ(GetPixel(35, 160), LightGreen);
  EXPECT_EQ(CountScreenPixels(LightGreen), 41) << "one pixel per row of a steep one-pixel line";
  EXPECT_EQ(state.samples.PreviousIndex, 5);
  EXPECT_EQ(state.samples.PreviousValue, 60);
}

TEST_F(SignalTrace, TheReferenceLineIsCyanAtY227AcrossTheTracePanel) {
  ClearDevice();
  DrawReferenceLine(state.samples);
  EXPECT_TRUE(PixelsEqual(30, 227, 285, 227, Cyan));
  EXPECT_EQ(CountScreenPixels(Cyan), 256);
}

TEST_F(SignalTrace, TheLegendPointsAtTheLineInBlackInEitherLanguage) {
  for (const char* language : {"FR", "GB"}) {
    state.settings.Language = language;
    const std::string cp437 = state.settings.Language == "FR" ? "\x11 Niveau de R\x82"
                                                                "f\x82rence"
                                                              : "\x11 Reference Level";
    SetColor(Cyan);
    Bar(0, 0, 639, 479);
    SetColor(Black);
    OutTextXY437(295, 225, cp437);
    std::vector<std::uint8_t> expected(ImageSize(0, 0, 639, 479));
    GetImage(0, 0, 639, 479, expected);

    SetColor(Cyan);
    Bar(0, 0, 639, 479);
    DrawReferenceLegend(state.settings, state.samples);
    std::vector<std::uint8_t> drawn(expected.size());
    GetImage(0, 0, 639, 479, drawn);
    EXPECT_EQ(drawn, expected) << language;
    EXPECT_EQ(GetColor(), Black);
  }
}

}  // namespace
}  // namespace quarne
