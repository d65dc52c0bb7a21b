#include "host/sdl_pointer.h"

#include <gtest/gtest.h>

namespace quarne {
namespace {

constexpr std::uint16_t Left = 1, Right = 2, Middle = 4;

TEST(DriverButtonBit, LeftIsBitZeroRightBitOneMiddleBitTwo) {
  EXPECT_EQ(DriverButtonBit(SDL_BUTTON_LEFT), Left);
  EXPECT_EQ(DriverButtonBit(SDL_BUTTON_RIGHT), Right);
  EXPECT_EQ(DriverButtonBit(SDL_BUTTON_MIDDLE), Middle);
  EXPECT_EQ(DriverButtonBit(SDL_BUTTON_X1), 0);
  EXPECT_EQ(DriverButtonBit(SDL_BUTTON_X2), 0);
}

// What each poll reads: the tracker's mask right after PollTaken, one per poll.
struct PollingStation {
  PointerButtonTracker tracker;
  std::uint16_t Poll() {
    tracker.AfterPoll();  // the service call's start, before events are pumped
    tracker.PollTaken();
    return tracker.Reported();
  }
};

TEST(PointerButtonTracker, AClickBetweenTwoPollsIsSeenByExactlyTheNextPoll) {
  PollingStation station;
  EXPECT_EQ(station.Poll(), 0);
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  EXPECT_EQ(station.Poll(), Left);
  EXPECT_EQ(station.Poll(), 0);
}

TEST(PointerButtonTracker, AHeldButtonIsSeenByEveryPollUntilReleased) {
  PollingStation station;
  station.tracker.Press(Left);
  EXPECT_EQ(station.Poll(), Left);
  EXPECT_EQ(station.Poll(), Left);
  station.tracker.Release(Left);
  EXPECT_EQ(station.Poll(), 0);
}

TEST(PointerButtonTracker, LeftAndRightClickedTogetherAreSeenTogether) {
  PollingStation station;
  station.tracker.Press(Left);
  station.tracker.Press(Right);
  station.tracker.Release(Left);
  station.tracker.Release(Right);
  EXPECT_EQ(station.Poll(), Left | Right);
  EXPECT_EQ(station.Poll(), 0);
}

TEST(PointerButtonTracker, AClickWhileAnotherButtonIsHeldKeepsTheHeldOne) {
  PollingStation station;
  station.tracker.Press(Middle);
  EXPECT_EQ(station.Poll(), Middle);
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  EXPECT_EQ(station.Poll(), Middle | Left);
  EXPECT_EQ(station.Poll(), Middle);
}

TEST(PointerButtonTracker, TwoClicksBetweenPollsAreOnePressAndAPressAfterAPollIsNew) {
  PollingStation station;
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  EXPECT_EQ(station.Poll(), Left);
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  EXPECT_EQ(station.Poll(), Left);
  EXPECT_EQ(station.Poll(), 0);
}

TEST(PointerButtonTracker, APressStillDownAtThePollStaysDownAfterIt) {
  PollingStation station;
  station.tracker.Press(Left);
  station.tracker.Release(Left);
  station.tracker.Press(Left);
  EXPECT_EQ(station.Poll(), Left);
  EXPECT_EQ(station.Poll(), Left);
}

}  // namespace
}  // namespace quarne
