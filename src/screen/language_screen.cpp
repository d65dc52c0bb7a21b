#include "screen/language_screen.h"

#include "machine/delay.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "screen/input_regions.h"
#include "screen/layout.h"
#include "station/key_codes.h"
#include "screen/language_screen_texts.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"

namespace quarne {

namespace {

void DrawFrenchFlag() {
  // Each band starts on the last column of the one before and paints over it.
  constexpr PixelArea flag = FrenchFlagArea;
  constexpr int band = (flag.right - flag.left) / 3;
  SetColor(Blue);
  VerticalLines(flag.left, flag.left + band, flag.top, flag.bottom);
  SetColor(White);
  VerticalLines(flag.left + band, flag.left + 2 * band, flag.top, flag.bottom);
  SetColor(Red);
  VerticalLines(flag.left + 2 * band, flag.right, flag.top, flag.bottom);
}

void DrawBritishFlag() {
  SetColor(Blue);
  VerticalLines(BritishFlagArea.left, BritishFlagArea.right, BritishFlagArea.top, BritishFlagArea.bottom);
  SetFillPattern(SolidFill, Red);
  SetColor(White);
  Line(400, 237, 472, 200);
  Line(403, 240, 475, 203);
  Line(403, 200, 475, 237);
  Line(400, 203, 472, 240);
  Rectangle(429, 200, 446, 240);
  Rectangle(400, 214, 475, 226);
  Bar(430, 200, 445, 240);
  Bar(400, 215, 475, 225);
  SetColor(Red);
  Line(401, 200, 475, 239);
  Line(402, 200, 475, 238);
  Line(400, 200, 475, 240);
  Line(400, 201, 474, 240);
  Line(400, 202, 473, 240);
  Line(400, 239, 474, 200);
  Line(400, 238, 473, 200);
  Line(400, 240, 475, 200);
  Line(401, 240, 475, 201);
  Line(402, 240, 475, 202);
}

void DrawLanguageScreen() {
  FillTraceArea();
  SetColor(Black);
  OutTextXY(50, 150, LanguageQuestion);
  OutTextXY(50, 280, LanguageKeyHint);
  OutTextXY(50, 300, LanguageFlagHint);
  DrawFrenchFlag();
  DrawBritishFlag();
  SetColor(White);
}

void QuitLanguageScreen(RunSettings& settings, InputState& input) {
  HidePointer();
  DrawQuitButton(ButtonLook::Pressed);
  input.PointerState.buttons = 0;
  Delay(100);
  settings.PortName = " ";
  input.KeyCode = KeyEsc;
}

bool EndsLanguageScreen(std::uint8_t code) {
  return IsQuitCode(code) || code == KeyLowerG || code == KeyUpperG || code == KeyLowerF ||
         code == KeyUpperF;
}

enum class LanguagePass { Polling, KeyIgnored, Ended };

LanguagePass LanguageScreenPass(RunSettings& settings, InputState& input) {
  PollPointer(input);
  if (OrderlyEndRequested()) {
    QuitLanguageScreen(settings, input);
    return LanguagePass::Ended;
  }
  if (ClickIn(input, FrenchFlagRegion)) {
    settings.Language = "FR";
    input.PointerState.buttons = 0;
    return LanguagePass::Ended;
  }
  if (ClickIn(input, BritishFlagRegion)) {
    settings.Language = "GB";
    input.PointerState.buttons = 0;
    return LanguagePass::Ended;
  }
  if (ClickIn(input, QuitButtonRegion)) {
    QuitLanguageScreen(settings, input);
    return LanguagePass::Ended;
  }
  if (ClickIn(input, ResetButtonRegion) || ClickIn(input, StartButtonRegion) ||
      ClickIn(input, StopButtonRegion) || ClickIn(input, ComButtonRegion)) {
    AlertBeep();
  }
  if (!KeyPressed()) return LanguagePass::Polling;
  input.KeyCode = ReadKey();
  if (input.KeyCode == KeyLowerF || input.KeyCode == KeyUpperF) settings.Language = "FR";
  if (input.KeyCode == KeyLowerG || input.KeyCode == KeyUpperG) settings.Language = "GB";
  return EndsLanguageScreen(input.KeyCode) ? LanguagePass::Ended : LanguagePass::KeyIgnored;
}

}  // namespace

void SelectLanguage(RunSettings& settings, InputState& input) {
  DrawLanguageScreen();
  LanguagePass pass = LanguagePass::KeyIgnored;
  while (pass != LanguagePass::Ended) {
    if (pass == LanguagePass::KeyIgnored) {
      ShowPointer();
      input.KeyCode = KeyCodeLanguageWaiting;
    }
    pass = LanguageScreenPass(settings, input);
  }
  HidePointer();
  FillTraceArea();
  SetColor(White);
}

}  // namespace quarne
