#include "machine/pointer_driver.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quarne {
namespace {

using testing::FreshHeadlessMachine;
using testing::QueueScriptForTest;

class PointerDriver : public ::testing::Test {
 protected:
  void SetUp() override { FreshHeadlessMachine(); }
};

TEST_F(PointerDriver, StartsVisibleSoThatStartUpHidesItAndAScreenShowsItAgain) {
  EXPECT_EQ(PointerVisibilityCounter(), 0);
  PointerDriverHide();  // start-up
  EXPECT_FALSE(PointerVisible());
  PointerDriverShow();  // an interactive screen
  EXPECT_TRUE(PointerVisible());
}

TEST_F(PointerDriver, HidingTwiceAndShowingOnceLeavesItHidden) {
  PointerDriverHide();
  PointerDriverHide();
  PointerDriverShow();
  EXPECT_EQ(PointerVisibilityCounter(), -1);
  EXPECT_FALSE(PointerVisible());
}

TEST_F(PointerDriver, TheCounterNeverGoesAboveZero) {
  PointerDriverShow();
  PointerDriverShow();
  EXPECT_EQ(PointerVisibilityCounter(), 0);
  PointerDriverHide();
  EXPECT_FALSE(PointerVisible());
}

TEST_F(PointerDriver, AClickHoldsTheLeftButtonForExactlyOneRead) {
  QueueScriptForTest("0 click 320 300");
  const PointerReading clicked = PointerDriverRead();
  EXPECT_EQ(clicked.x, 320);
  EXPECT_EQ(clicked.y, 300);
  EXPECT_EQ(clicked.buttons, 1);
  const PointerReading after = PointerDriverRead();
  EXPECT_EQ(after.buttons, 0);
  EXPECT_EQ(after.x, 320);
}

TEST_F(PointerDriver, APressIsSeenOnEveryReadUntilTheRelease) {
  QueueScriptForTest("0 press 10 20\n1 release");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PointerDriverRead().buttons, 1);
  while (PointerDriverRead().buttons != 0) {
  }
  EXPECT_GE(testing::VirtualMicroseconds(), 1000000u);
}

TEST_F(PointerDriver, ButtonsGiveTheMaskAsItIs) {
  QueueScriptForTest("0 buttons 3");
  EXPECT_EQ(PointerDriverRead().buttons, 3);
  PointerDeviceClick(5, 5);  // the right button stays down
  EXPECT_EQ(PointerDriverRead().buttons, 3);
  EXPECT_EQ(PointerDriverRead().buttons, 2);
}

TEST_F(PointerDriver, PositionsStayOnTheScreen) {
  PointerDriverPlace(320, 300);
  EXPECT_EQ(PointerDriverRead().x, 320);
  PointerDeviceMoved(700, -5);
  const PointerReading reading = PointerDriverRead();
  EXPECT_EQ(reading.x, 639);
  EXPECT_EQ(reading.y, 0);
}

TEST_F(PointerDriver, ResetForgetsEverything) {
  PointerDeviceClick(100, 100);
  PointerDriverHide();
  ResetPointerDriver();
  const PointerReading reading = PointerDriverRead();
  EXPECT_EQ(reading.x, 0);
  EXPECT_EQ(reading.y, 0);
  EXPECT_EQ(reading.buttons, 0);
  EXPECT_EQ(PointerVisibilityCounter(), 0);
}

}  // namespace
}  // namespace quarne
