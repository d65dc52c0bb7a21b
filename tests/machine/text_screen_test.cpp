#include "machine/text_screen.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace quarne {
namespace {

class TextScreen : public ::testing::Test {
 protected:
  void SetUp() override { testing::FreshHeadlessMachine(); }

  static std::string Flushed() {
    ::testing::internal::CaptureStdout();
    FlushTextScreen();
    return ::testing::internal::GetCapturedStdout();
  }
};

TEST_F(TextScreen, PlainOutputHasOneLinePerRowFromRowOneWithoutTrailingBlanksOrRows) {
  ClrScr();
  GotoXY(5, 2);
  WriteLine("two");
  GotoXY(3, 4);
  WriteLine("four   ");
  EXPECT_EQ(Flushed(), "\n    two\n\n  four\n");
}

TEST_F(TextScreen, IsWrittenOnceAndOnlyWhenUsed) {
  EXPECT_EQ(Flushed(), "");
  WriteLine("x");
  EXPECT_EQ(Flushed(), "x\n");
  EXPECT_EQ(Flushed(), "");
}

TEST_F(TextScreen, WriteLineGoesToTheNextRowStartAndKeepsCharactersOfCodePage437) {
  GotoXY(10, 3);
  WriteLine("Pr\xC3\xA9vu");  // Prévu
  WriteLine("next");
  EXPECT_EQ(TextScreenRowPlain(3), "         Pr\xC3\xA9vu");
  EXPECT_EQ(TextScreenRowPlain(4), "next");
}

TEST_F(TextScreen, ALongLineWrapsAndTheLastRowScrollsUp) {
  GotoXY(1, 25);
  WriteLine(std::string(80, 'a') + "b");
  EXPECT_EQ(TextScreenRowPlain(23), std::string(80, 'a'));
  EXPECT_EQ(TextScreenRowPlain(24), "b");
  EXPECT_EQ(TextScreenRowPlain(25), "");
}

TEST_F(TextScreen, APositionOffTheScreenIsIgnored) {
  GotoXY(7, 6);
  GotoXY(81, 1);
  GotoXY(1, 26);
  GotoXY(0, 3);
  WriteLine("here");
  EXPECT_EQ(TextScreenRowPlain(6), "      here");
}

}  // namespace
}  // namespace quarne
