/*
 * Checks when a frame may be drawn, with times in nanoseconds passed in by the caller so that no
 * real clock is involved. The caller asks Due, draws, then reports the frame with Shown, which
 * sets the time and surface generation that later answers are measured against. A frame is pending
 * when the generation has changed or the content was lost, and due once the interval has passed as
 * well.
 */
#include "host/frame_schedule.h"

#include <gtest/gtest.h>

namespace quarne {
namespace {

constexpr std::uint64_t Ms = 1'000'000;
constexpr std::uint64_t Start = 1'000 * Ms;

TEST(FrameSchedule, TheFirstFrameIsDueAtOnceWithItsUpload) {
  FrameSchedule frames;
  EXPECT_TRUE(frames.Due(Start, 0));
  EXPECT_TRUE(frames.NeedsUpload(0));
}

TEST(FrameSchedule, AnUnchangedSurfaceIsNeverShownAgain) {
  FrameSchedule frames;
  frames.Shown(Start, 7);
  for (std::uint64_t later : {Start, Start + 17 * Ms, Start + 10'000 * Ms}) {
    EXPECT_FALSE(frames.Pending(7));
    EXPECT_FALSE(frames.Due(later, 7)) << later;
  }
}

TEST(FrameSchedule, AChangedSurfaceWaitsForTheSixtiethOfASecond) {
  FrameSchedule frames;
  frames.Shown(Start, 7);
  EXPECT_TRUE(frames.Pending(8));
  EXPECT_FALSE(frames.Due(Start + 16 * Ms, 8));
  EXPECT_FALSE(frames.Due(Start + FrameSchedule::FrameIntervalNs - 1, 8));
  EXPECT_TRUE(frames.Due(Start + FrameSchedule::FrameIntervalNs, 8));
  EXPECT_TRUE(frames.NeedsUpload(8));
}

TEST(FrameSchedule, AtMostSixtyFramesASecondWhileTheSurfaceChangesAllTheTime) {
  FrameSchedule frames;
  int shown = 0;
  std::uint64_t generation = 0;
  // Steps of 0.1 ms turn an interval of about 16.67 ms into 16.7 ms, so frames fall at 0, 16.7 and
  // so on up to 985.3 ms, which makes 60.
  for (std::uint64_t now = Start; now < Start + 1'000 * Ms; now += Ms / 10, ++generation) {
    if (!frames.Due(now, generation)) continue;
    frames.Shown(now, generation);
    ++shown;
  }
  EXPECT_GE(shown, 59);
  EXPECT_LE(shown, 60);
}

TEST(FrameSchedule, LostContentIsDrawnAgainWithoutAnUpload) {
  FrameSchedule frames;
  frames.Shown(Start, 7);
  frames.ContentLost();
  EXPECT_TRUE(frames.Due(Start + 20 * Ms, 7));
  EXPECT_FALSE(frames.NeedsUpload(7));
  EXPECT_TRUE(frames.ContentLostSinceShown());
  frames.Shown(Start + 20 * Ms, 7);
  EXPECT_FALSE(frames.Pending(7));
  EXPECT_FALSE(frames.ContentLostSinceShown());
}

TEST(FrameSchedule, WaitsEndInTimeForAPendingFrame) {
  FrameSchedule frames;
  frames.Shown(Start, 7);
  EXPECT_EQ(frames.WaitBudgetMs(Start, 7, 50), 50u) << "nothing pending: the longest wait";
  // About 16.67 ms remain, and a wait of 16 would end before the frame is due.
  EXPECT_EQ(frames.WaitBudgetMs(Start, 8, 50), 17u) << "rounded up, never early";
  EXPECT_EQ(frames.WaitBudgetMs(Start + 10 * Ms, 8, 50), 7u);
  EXPECT_EQ(frames.WaitBudgetMs(Start + 10 * Ms, 8, 3), 3u);
  EXPECT_EQ(frames.WaitBudgetMs(Start + 20 * Ms, 8, 50), 0u) << "already due";
}

}  // namespace
}  // namespace quarne
