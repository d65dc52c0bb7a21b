#include "screen/input_regions.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/pointer_input.h"
#include "support/test_support.h"

namespace quarne {
namespace {

struct RegionCase {
  std::string name;
  HitRegion region;
  int first_x, last_x, first_y, last_y;  // the pixels that hit, both ends included
};

InputState PointerAt(int x, int y, std::uint16_t buttons) {
  InputState input;
  input.PointerState.x = static_cast<std::int16_t>(x);
  input.PointerState.y = static_cast<std::int16_t>(y);
  input.PointerState.buttons = buttons;
  return input;
}

class HitRegions : public ::testing::TestWithParam<RegionCase> {};

TEST_P(HitRegions, HitFromTheFirstToTheLastPixelAndNotOneBeyond) {
  const RegionCase& c = GetParam();
  const int mid_x = (c.first_x + c.last_x) / 2;
  const int mid_y = (c.first_y + c.last_y) / 2;
  for (const int x : {c.first_x, c.last_x}) {
    for (const int y : {c.first_y, c.last_y}) {
      EXPECT_TRUE(ClickIn(PointerAt(x, y, 1), c.region)) << "(" << x << ", " << y << ")";
    }
  }
  for (const auto& [x, y] : {std::pair{c.first_x - 1, mid_y}, std::pair{c.last_x + 1, mid_y},
                             std::pair{mid_x, c.first_y - 1}, std::pair{mid_x, c.last_y + 1}}) {
    EXPECT_FALSE(ClickIn(PointerAt(x, y, 1), c.region)) << "(" << x << ", " << y << ")";
  }
}

TEST_P(HitRegions, OnlyTheLeftButtonAloneClicks) {
  const RegionCase& c = GetParam();
  const int mid_x = (c.first_x + c.last_x) / 2;
  const int mid_y = (c.first_y + c.last_y) / 2;
  for (const std::uint16_t buttons : {0, 2, 3, 4, 5}) {
    EXPECT_FALSE(ClickIn(PointerAt(mid_x, mid_y, buttons), c.region)) << "buttons " << buttons;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HitRegions,
    ::testing::Values(RegionCase{"QuitButton", QuitButtonRegion, 176, 215, 21, 39},
                      RegionCase{"StartButton", StartButtonRegion, 256, 296, 21, 39},
                      RegionCase{"StopButton", StopButtonRegion, 336, 376, 21, 39},
                      RegionCase{"ComButton", ComButtonRegion, 416, 456, 21, 39},
                      RegionCase{"ResetButton", ResetButtonRegion, 496, 535, 21, 39},
                      RegionCase{"RawCheckBox", RawCheckBoxRegion, 327, 335, 291, 299},
                      RegionCase{"ThresholdUpButton", ThresholdUpButtonRegion, 552, 566, 252, 265},
                      RegionCase{"ThresholdDownButton", ThresholdDownButtonRegion, 552, 566, 322, 335},
                      RegionCase{"PortButton1", PortButtonRegions[0], 231, 269, 251, 269},
                      RegionCase{"PortButton2", PortButtonRegions[1], 281, 319, 251, 269},
                      RegionCase{"PortButton3", PortButtonRegions[2], 331, 369, 251, 269},
                      RegionCase{"PortButton4", PortButtonRegions[3], 381, 419, 251, 269},
                      RegionCase{"FrenchFlag", FrenchFlagRegion, 100, 175, 200, 240},
                      RegionCase{"BritishFlag", BritishFlagRegion, 400, 475, 200, 240}),
    [](const ::testing::TestParamInfo<RegionCase>& param_info) { return param_info.param.name; });

// Through the driver: a scripted click lands in the region it was aimed at, once.
TEST(HitRegionsThroughThePointer, AScriptedClickOnStartHitsOnTheNextPollOnly) {
  testing::FreshHeadlessMachine();
  testing::QueueScriptForTest("0 click 256 21");
  InputState input;
  PollPointer(input);
  EXPECT_TRUE(ClickIn(input, StartButtonRegion));
  PollPointer(input);
  EXPECT_FALSE(ClickIn(input, StartButtonRegion));
}

}  // namespace
}  // namespace quarne
