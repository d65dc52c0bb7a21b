#include "host/sdl_pointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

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

// A case's steps: buttons pressed and released between polls, and the mask each
// poll must read.
struct Step {
  enum class Kind { Press, Release, Poll } kind;
  std::uint16_t buttons;
};
constexpr Step Press(std::uint16_t buttons) { return {Step::Kind::Press, buttons}; }
constexpr Step Release(std::uint16_t buttons) { return {Step::Kind::Release, buttons}; }
constexpr Step Reads(std::uint16_t buttons) { return {Step::Kind::Poll, buttons}; }

struct TrackerCase {
  const char* name;
  std::vector<Step> steps;
};
void PrintTo(const TrackerCase& c, std::ostream* out) { *out << c.name; }

class PointerButtonTracking : public ::testing::TestWithParam<TrackerCase> {};

TEST_P(PointerButtonTracking, EachPollReadsTheButtonsDownOrClickedSinceTheLastOne) {
  PollingStation station;
  int poll = 0;
  for (const Step& step : GetParam().steps) {
    switch (step.kind) {
      case Step::Kind::Press: station.tracker.Press(step.buttons); break;
      case Step::Kind::Release: station.tracker.Release(step.buttons); break;
      case Step::Kind::Poll:
        ++poll;
        EXPECT_EQ(station.Poll(), step.buttons) << "poll " << poll;
        break;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    PointerButtonTracker, PointerButtonTracking,
    ::testing::Values(
        TrackerCase{"AClickBetweenTwoPollsIsSeenByExactlyTheNextPoll",
                    {Reads(0), Press(Left), Release(Left), Reads(Left), Reads(0)}},
        TrackerCase{"AHeldButtonIsSeenByEveryPollUntilReleased",
                    {Press(Left), Reads(Left), Reads(Left), Release(Left), Reads(0)}},
        TrackerCase{"LeftAndRightClickedTogetherAreSeenTogether",
                    {Press(Left), Press(Right), Release(Left), Release(Right), Reads(Left | Right), Reads(0)}},
        TrackerCase{"AClickWhileAnotherButtonIsHeldKeepsTheHeldOne",
                    {Press(Middle), Reads(Middle), Press(Left), Release(Left), Reads(Middle | Left), Reads(Middle)}},
        TrackerCase{"TwoClicksBetweenPollsAreOnePressAndAPressAfterAPollIsNew",
                    {Press(Left), Release(Left), Press(Left), Release(Left), Reads(Left), Press(Left), Release(Left),
                     Reads(Left), Reads(0)}},
        TrackerCase{"APressStillDownAtThePollStaysDownAfterIt",
                    {Press(Left), Release(Left), Press(Left), Reads(Left), Reads(Left)}}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace quarne
