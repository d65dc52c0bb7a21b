#include "machine/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "machine/orderly_end.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::FreshHeadlessMachine;
using testing::QueueScriptForTest;
using testing::VirtualMicroseconds;

class Keyboard : public ::testing::Test {
 protected:
  void SetUp() override { FreshHeadlessMachine(); }
};

TEST_F(Keyboard, KeyPressedConsumesNothingAndCodesComeInOrder) {
  QueueScriptForTest("0 key a Alt+Q Esc");
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  std::vector<int> read;
  while (KeyPressed()) read.push_back(ReadKey());
  EXPECT_EQ(read, (std::vector<int>{97, 0, 16, 27}));
  EXPECT_TRUE(KeyQueueEmpty());
}

TEST_F(Keyboard, AKeyThatOnlyEndedAKeyPressedWaitStaysForReadKey) {
  QueueScriptForTest("1 code 13");
  while (!KeyPressed()) {
  }
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 13);
}

TEST_F(Keyboard, ReadKeyWaitsForTheNextScriptedKey) {
  QueueScriptForTest("2.5 key x");
  EXPECT_EQ(ReadKey(), 'x');
  EXPECT_EQ(VirtualMicroseconds(), 2500000u);
}

TEST_F(Keyboard, ReadKeyGivesZeroOnAnOrderlyEndWithNothingQueued) {
  QueueScriptForTest("1 close");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(OrderlyEndRequested());
}

TEST_F(Keyboard, ReadKeyStillGivesQueuedCodesAfterAnOrderlyEnd) {
  QueueScriptForTest("0 key Home\n0 close");
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 71);
  EXPECT_TRUE(OrderlyEndRequested());
}

TEST_F(Keyboard, AnExhaustedScriptEndsAReadKeyWait) {
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(OrderlyEndRequested());
}

TEST_F(Keyboard, AFullQueueDropsWholeKeysNeverHalfAnExtendedKey) {
  std::vector<std::uint8_t> filler(255, 'a');
  QueueKeyCodes(filler);
  const std::uint8_t alt_q[] = {0, 16};
  QueueKeyCodes(alt_q);  // needs two places, one is left
  QueueKeyCode('b');
  QueueKeyCode('c');  // full
  int count = 0;
  std::uint8_t last = 0;
  while (!KeyQueueEmpty()) {
    last = ReadKey();
    ++count;
  }
  EXPECT_EQ(count, 256);
  EXPECT_EQ(last, 'b');
}

TEST_F(Keyboard, ClearKeyQueueEmptiesIt) {
  QueueKeyCode(27);
  ClearKeyQueue();
  EXPECT_TRUE(KeyQueueEmpty());
  EXPECT_FALSE(KeyPressed());
}

}  // namespace
}  // namespace quarne
