#include "screen/language_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/graphics.h"
#include "machine/pointer_driver.h"
#include "screen/interactive_screen.h"
#include "screen/screen_expectations.h"

namespace quarne {
namespace {

using testing::PixelsEqual;

class LanguageScreen : public testing::InteractiveScreen {
 protected:
  void SetUp() override {
    InteractiveScreen::SetUp();
    state.settings.Language = "}";
    state.settings.PortName = "COM3";
  }
  // A screen that goes wrong is closed after 30 s.
  void Run(const std::string& script) {
    testing::QueueScriptForTest(script + "30 close\n");
    SelectLanguage(state.settings, state.input);
  }
};

TEST_F(LanguageScreen, AsksInBothLanguagesBesideTheTwoFlags) {
  Run("0.1 shot language.png\n0.2 key Esc\n");
  const testing::Shot shot = ShotNamed("language.png");
  EXPECT_TRUE(shot.ShowsText(50, 150, "Choisissez votre Langue ?              Choice your Language ?", Black));
  EXPECT_TRUE(shot.ShowsText(50, 280, "      Pressez <F>                         Press <G> Key ", Black));
  EXPECT_TRUE(shot.ShowsText(50, 300, "où cliquez sur le drapeau                or Click on Flag", Black));
  // Each French band overpaints the first column of the one after it.
  EXPECT_EQ(shot.Count(100, 200, 124, 240, Blue), 25 * 41);
  EXPECT_EQ(shot.Count(125, 200, 149, 240, White), 25 * 41);
  EXPECT_EQ(shot.Count(150, 200, 175, 240, Red), 26 * 41);
  EXPECT_EQ(shot.Count(99, 199, 176, 199, Cyan) + shot.Count(99, 241, 176, 241, Cyan), 2 * 78);
  EXPECT_EQ(shot.Count(99, 200, 99, 240, Cyan) + shot.Count(176, 200, 176, 240, Cyan), 2 * 41);
  // The British flag: blue field, white borders of the cross, red cross and diagonals.
  const struct {
    int x, y, colour;
  } british[] = {
      {420, 203, Blue},  {455, 236, Blue},  {429, 205, White}, {446, 230, White}, {410, 214, White},
      {410, 226, White}, {437, 205, Red},   {437, 235, Red},   {460, 220, Red},   {400, 200, Red},
      {475, 240, Red},   {475, 200, Red},   {400, 240, Red},   {399, 220, Cyan},  {476, 220, Cyan},
  };
  for (const auto& p : british) EXPECT_EQ(shot.At(p.x, p.y), p.colour) << p.x << ", " << p.y;
  EXPECT_EQ(shot.Count(400, 199, 475, 199, Cyan), 76) << "nothing above the flag";
}

struct EndingCase {
  std::string name;
  std::string script;  // the operator's action at 0.1 s
  std::string language, port_name;
  int key_code;
  bool quit_pressed;
};

TEST_F(LanguageScreen, EndsByFlagByKeyOrByQuit) {
  const EndingCase cases[] = {
      {"French flag, top-left pixel", "click 100 200", "FR", "COM3", 42, false},
      {"French flag, bottom-right pixel", "click 175 240", "FR", "COM3", 42, false},
      {"British flag, top-left pixel", "click 400 200", "GB", "COM3", 42, false},
      {"British flag, bottom-right pixel", "click 475 240", "GB", "COM3", 42, false},
      {"f", "key f", "FR", "COM3", 102, false},
      {"F", "key F", "FR", "COM3", 70, false},
      {"g", "key g", "GB", "COM3", 103, false},
      {"G", "key G", "GB", "COM3", 71, false},
      {"Home", "key Home", "GB", "COM3", 71, false},
      {"Esc", "key Esc", "}", "COM3", 27, false},
      {"Alt+X", "key Alt+X", "}", "COM3", 45, false},
      {"-", "key -", "}", "COM3", 45, false},
      {"Alt+Q", "key Alt+Q", "}", "COM3", 16, false},
      {"Ctrl+P", "key Ctrl+P", "}", "COM3", 16, false},
      {"Quit button", "click 195 30", "}", " ", 27, true},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Run("0.1 " + c.script + "\n");
    EXPECT_EQ(state.settings.Language, c.language);
    EXPECT_EQ(state.settings.PortName, c.port_name);
    EXPECT_EQ(state.input.KeyCode, c.key_code);
    // A pressed face has a black top row, a raised one a white one.
    EXPECT_EQ(GetPixel(195, 20), c.quit_pressed ? Black : White) << "Quit face";
    EXPECT_EQ(Count("delay 100"), c.quit_pressed ? 1 : 0);
    EXPECT_EQ(Count("beep"), 0);
    EXPECT_FALSE(PointerVisible());
    EXPECT_TRUE(PixelsEqual(30, 100, 608, 356, Cyan)) << "the main panel area is left cyan";
    EXPECT_EQ(GetColor(), White);
    TearDown();
  }
}

TEST_F(LanguageScreen, QuitPaintsThePressedButtonBeforeItsWait) {
  Run("0.1 click 195 30\n");
  const int hide = Position("pointer hide");
  const int wait = Position("delay 100");
  ASSERT_GE(hide, 0);
  EXPECT_GT(wait, hide);
  EXPECT_EQ(Count("pointer hide"), 2) << "once by Quit, once on leaving";
}

TEST_F(LanguageScreen, OtherKeysAndClicksOutsideTheFlagsAreIgnoredWithoutABeep) {
  Run("0.1 key Enter\n0.2 key Alt+R\n0.3 key Alt+S\n0.4 key Alt+T\n0.5 key Alt+C\n0.6 key 1\n"
      "0.7 click 300 220\n0.8 click 99 220\n0.9 click 176 220\n1.0 click 137 199\n1.1 click 437 241\n"
      "1.2 move 137 220\n1.3 buttons 2\n1.4 buttons 3\n1.5 buttons 0\n2 key Esc\n");
  EXPECT_EQ(state.settings.Language, "}");
  EXPECT_EQ(state.settings.PortName, "COM3");
  EXPECT_EQ(state.input.KeyCode, 27);
  EXPECT_EQ(Count("beep"), 0);
  // The wait starts again after each of the ten ignored codes (four keys give 0 first).
  EXPECT_EQ(Count("pointer show"), 1 + 10);
}

TEST_F(LanguageScreen, TheOtherTopBarButtonsOnlyBeep) {
  Run("0.1 click 275 30\n0.4 click 355 30\n0.7 click 435 30\n1.0 click 515 30\n1.3 key Esc\n");
  EXPECT_EQ(Count("beep"), 4);
  EXPECT_EQ(state.settings.Language, "}");
  EXPECT_EQ(state.settings.PortName, "COM3");
  EXPECT_EQ(state.input.KeyCode, 27);
  EXPECT_EQ(GetPixel(275, 20), White) << "Start stays raised";
  EXPECT_EQ(GetPixel(515, 20), White) << "Reset stays raised";
}

TEST_F(LanguageScreen, HoldingTheButtonOnStartBeepsOnEveryPass) {
  Run("0.1 press 275 30\n1.0 release\n1.1 key g\n");
  EXPECT_GE(Count("beep"), 5) << "150 ms a beep over 0.9 s";
  EXPECT_EQ(state.settings.Language, "GB");
}

TEST_F(LanguageScreen, ShowsThePointerAndPutsTheWaitingCodeWhenItStarts) {
  state.input.KeyCode = 19;
  Run("0.1 click 137 220\n");
  EXPECT_EQ(Position("pointer show"), 0);
  EXPECT_EQ(state.input.KeyCode, 42) << "a flag leaves the waiting code, not the one found on entry";
}

}  // namespace
}  // namespace quarne
