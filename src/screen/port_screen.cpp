#include "screen/port_screen.h"

#include <array>
#include <string>

#include "machine/delay.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/readme_location.h"
#include "machine/serial_port.h"
#include "screen/input_regions.h"
#include "screen/layout.h"
#include "station/key_codes.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"
#include "screen/pointer_input.h"
#include "screen/port_screen_texts.h"
#include "station/station_settings.h"

namespace quarne {

namespace {

constexpr std::array<std::string_view, 4> PortNames = {"COM1", "COM2", "COM3", "COM4"};

// Left by the error screen in PortBase; the restart from scratch clears it.
constexpr std::uint16_t InterfaceErrorMarker = 9999;

// The README's path after "Support ", within the screen's 8-pixel columns.
constexpr std::size_t SupportPathColumns =
    static_cast<std::size_t>(ScreenWidth - SupportLineAt.x) / 8 - SupportLinePrefix.size();

void DrawPlaced(const RunSettings& settings, const PlacedText& placed) {
  const TextPosition at = IsFrench(settings) ? placed.french_at : placed.english_at;
  OutTextXY(at.x, at.y, InLanguage(settings, placed.text));
}

template <std::size_t N>
void DrawPlacedTexts(const RunSettings& settings, const PlacedText (&texts)[N]) {
  for (const PlacedText& placed : texts) DrawPlaced(settings, placed);
}

void DrawStatusMessage(const RunSettings& settings, const Bilingual& text) {
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(settings, text));
}

void CentrePointer(InputState& input) {
  input.PointerState.buttons = 0;
  input.PointerState.x = 320;
  input.PointerState.y = 300;
  PlacePointer(input);
}

void DrawPortScreen(RunSettings& settings) {
  ClearStatusLine();
  DrawStatusMessage(settings, SelectPortStatus);
  FillTraceArea();
  DrawPortButtonRow();
  SetColor(Red);
  if (settings.PortBase == 0) DrawPlacedTexts(settings, FirstUseGreeting);
  settings.PortBase = 0;
  SetColor(Red);
  DrawPlacedTexts(settings, PortPrompt);
}

void QuitPortScreen(RunSettings& settings, InputState& input) {
  DrawQuitButton(ButtonLook::Pressed);
  input.PointerState.buttons = 0;
  Delay(100);
  settings.PortName = " ";
  input.KeyCode = KeyEsc;
}

void ResetFromPortScreen(RunSettings& settings, InputState& input) {
  HidePointer();
  DrawResetButton(Images().PressedButtonFace, ResetLabelX);
  DrawStartStopPair(StartStopLook::Stopped);
  settings.PortName = " ";
  settings.Language = " ";
  input.KeyCode = KeyAltR;
  input.PointerState.buttons = 0;
}

// Start, Stop and Com do nothing here but beep.
void RefuseButton(InputState& input) {
  AlertBeep();
  input.KeyCode = KeyCodeNeutral;
}

void ChoosePortIfAsked(RunSettings& settings, InputState& input) {
  for (int n = 1; n <= 4; ++n) {
    if (input.KeyCode == KeyPort1 + n - 1 || ClickIn(input, PortButtonRegions[n - 1])) {
      settings.PortName = PortNames[n - 1];
      HidePointer();
      input.KeyCode = KeyCodeNeutral;
      ApplyPortChoice(settings, input);
    }
  }
}

enum class PortPass { GoOn, Ended };

PortPass PortScreenPass(RunSettings& settings, InputState& input) {
  PollPointer(input);
  if (OrderlyEndRequested() || IsQuitCode(input.KeyCode) || ClickIn(input, QuitButtonRegion)) {
    QuitPortScreen(settings, input);
    return PortPass::Ended;
  }
  if (input.KeyCode == KeyAltR || ClickIn(input, ResetButtonRegion)) {
    ResetFromPortScreen(settings, input);
    return PortPass::Ended;
  }
  if (input.KeyCode == KeyAltS || ClickIn(input, StartButtonRegion)) RefuseButton(input);
  if (input.KeyCode == KeyAltT || ClickIn(input, StopButtonRegion)) RefuseButton(input);
  if (input.KeyCode == KeyAltC || ClickIn(input, ComButtonRegion)) RefuseButton(input);
  ChoosePortIfAsked(settings, input);
  if (!(settings.PortName == "*")) return PortPass::Ended;
  if (KeyPressed()) input.KeyCode = ReadKey();
  return PortPass::GoOn;
}

}  // namespace

int PortNumberOfName(std::string_view name) {
  for (std::size_t i = 0; i < PortNames.size(); ++i) {
    if (name == PortNames[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::uint16_t PortBaseOfName(std::string_view name) {
  const int number = PortNumberOfName(name);
  return number == 0 ? 0 : BaseOfComNumber(number);
}

void SelectPort(RunSettings& settings, InputState& input) {
  DrawComButton(Images().PressedButtonFace);
  if (input.KeyCode == KeyEsc || input.KeyCode == KeyAltX) return;
  DrawPortScreen(settings);
  AlertBeep();
  CentrePointer(input);
  ShowPointer();
  while (PortScreenPass(settings, input) == PortPass::GoOn) {
  }
}

void ApplyPortChoice(RunSettings& settings, InputState& input) {
  const int number = PortNumberOfName(settings.PortName);
  if (number != 0) {
    const Point at = PortButtonAt[number - 1];
    PutImage(at.x, at.y, Images().PressedButtonFace);
    SetColor(White);
    OutTextXY(at.x + PortLabelInset, at.y + PortLabelInset, main_screen_texts::PortWord);
    SetColor(Red);
    OutTextXY(at.x + PortLabelInset, at.y + PortLabelInset, main_screen_texts::PortDigits[number - 1]);
    settings.PortBase = BaseOfComNumber(number);
  }
  DrawComButton(Images().RaisedButtonFace);
  input.PointerState.buttons = 0;
  ClearStatusLine();
  settings.SamplingCount = 0.0;
  input.KeyCode = KeyCodePortChosen;
}

void ShowInterfaceError(RunSettings& settings, InputState& input) {
  HidePointer();
  FillTraceArea();
  ClearStatusLine();
  DrawStatusMessage(settings, InterfaceErrorStatus);
  settings.PortName = "*";
  DrawComButton(Images().PressedButtonFace);
  FillTraceArea();
  SetColor(Red);
  DrawPlacedTexts(settings, InterfaceErrorCauses);
  OutTextXY(SupportLineAt.x, SupportLineAt.y,
            std::string(SupportLinePrefix) + PathWithin(ReadmePath().string(), SupportPathColumns));
  DrawPlaced(settings, InterfaceErrorKeyPrompt);
  settings.PortBase = 0;
  CentrePointer(input);
  ShowPointer();
  AlertBeep();
  settings.PortBase = InterfaceErrorMarker;
  ApplyPortChoice(settings, input);
}

}  // namespace quarne
