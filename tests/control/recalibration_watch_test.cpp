// After a recalibration the blocks are watched: a few in a row far below the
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
    state.Language = "GB";
    state.Threshold = 25;
    state.CurrentHour = state.ClockHour = 10;
    state.ClockPollBlocks = 10000;  // the clock stays out of it
    state.RecalibrationWatchBlocks = RecalibrationWatchLength;
  }
  // A block whose every sample is `level`, at its end.
  std::optional<AcquisitionOutcome> EndBlockAt(std::int16_t level) {
    state.SampleBlock.fill(level);
    state.SampleIndex = state.BlockLength;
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
  EXPECT_EQ(state.RecalibrationWatchBlocks, 0) << "the next recalibration arms the watch again";
}

TEST_F(RecalibrationWatch, EndsAfterEnoughBlocksAtTheLevelAndIsOffWithoutARecalibration) {
  for (int block = 0; block < RecalibrationWatchLength; ++block) ASSERT_EQ(EndBlockAt(96), std::nullopt);
  for (int block = 0; block < 5; ++block) EXPECT_EQ(EndBlockAt(40), std::nullopt) << block;
}

}  // namespace
}  // namespace quarne
