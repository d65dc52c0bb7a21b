// After every calibration the blocks are watched: a few in a row far below the
// reference level call for another recalibration, said in the status line.

#include <gtest/gtest.h>

#include <optional>

#include "control/acquisition_loop.h"
#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "screen/screen_expectations.h"
#include "support/test_support.h"

namespace quarne {
namespace {

class RecalibrationWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();  // 10:30
    BuildMainScreen();
    state.settings.Language = "GB";
    state.settings.Threshold = 25;
    state.hour.CurrentHour = state.hour.ClockHour = 10;
    state.settings.ClockPollBlocks = 10000;  // the clock stays out of it
    state.watch.RecalibrationWatchBlocks = RecalibrationWatchLength;
  }
  // A block whose every sample is `level`, at its end.
  std::optional<AcquisitionOutcome> EndBlockAt(std::int16_t level) {
    state.samples.SampleBlock.fill(level);
    state.samples.SampleIndex = state.samples.BlockLength;
    return BlockEnd(state);
  }
  testing::TempFolder folder{true};
  StationState state;
};

TEST_F(RecalibrationWatch, ThreeLowBlocksInARowRecalibrateAndSaySo) {
  EXPECT_EQ(EndBlockAt(40), std::nullopt);
  EXPECT_EQ(EndBlockAt(40), std::nullopt);
  EXPECT_EQ(EndBlockAt(127), std::nullopt) << "a block at the level breaks the run";
  EXPECT_EQ(EndBlockAt(40), std::nullopt);
  EXPECT_EQ(EndBlockAt(0), std::nullopt) << "a block without a pulse neither counts nor breaks it";
  EXPECT_EQ(EndBlockAt(40), std::nullopt);
  EXPECT_EQ(EndBlockAt(94), AcquisitionOutcome::Recalibrate);
  EXPECT_TRUE(testing::TextShows(110, 75, "Signal fell back after a strong echo: adjusting again", Black, LightGrey));
  EXPECT_EQ(state.watch.RecalibrationWatchBlocks, 0) << "the next recalibration arms the watch again";
}

// The run's first calibration is watched as well; the line says which was misled.
TEST_F(RecalibrationWatch, AfterARunsFirstCalibrationLowBlocksCalibrateAgainAndSaySoInEitherLanguage) {
  struct Case {
    const char* language;
    const char* notice;
  };
  for (const Case& c : {Case{"GB", "Misled by strong echoes: adjusting again"},
                        Case{"FR", "Réglage faussé par des échos : on reprend"}}) {
    SCOPED_TRACE(c.language);
    state.settings.Language = c.language;
    state.watch.RecalibrationWatchBlocks = RecalibrationWatchLength;
    state.watch.WatchingFirstCalibration = true;
    EXPECT_EQ(EndBlockAt(33), std::nullopt);
    EXPECT_EQ(EndBlockAt(33), std::nullopt);
    EXPECT_EQ(EndBlockAt(33), AcquisitionOutcome::Recalibrate);
    EXPECT_TRUE(testing::TextShows(110, 75, c.notice, Black, LightGrey));
  }
}

TEST_F(RecalibrationWatch, EndsAfterEnoughBlocksAtTheLevelAndIsOffWithoutARecalibration) {
  for (int block = 0; block < RecalibrationWatchLength; ++block) ASSERT_EQ(EndBlockAt(96), std::nullopt);
  for (int block = 0; block < 5; ++block) EXPECT_EQ(EndBlockAt(40), std::nullopt) << block;
}

}  // namespace
}  // namespace quarne
