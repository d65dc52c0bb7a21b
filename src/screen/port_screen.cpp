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

void DrawPlaced(const StationState& state, const PlacedText& placed) {
  const TextPosition at = IsFrench(state) ? placed.french_at : placed.english_at;
  OutTextXY(at.x, at.y, InLanguage(state, placed.text));
}

template <std::size_t N>
void DrawPlacedTexts(const StationState& state, const PlacedText (&texts)[N]) {
  for (const PlacedText& placed : texts) DrawPlaced(state, placed);
}

void DrawStatusMessage(const StationState& state, const Bilingual& text) {
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(state, text));
}

void CentrePointer(StationState& state) {
  state.input.PointerState.buttons = 0;
  state.input.PointerState.x = 320;
  state.input.PointerState.y = 300;
  PlacePointer(state);
}

void DrawPortScreen(StationState& state) {
  ClearStatusLine();
  DrawStatusMessage(state, SelectPortStatus);
  FillTraceArea();
  DrawPortButtonRow();
  SetColor(Red);
  if (state.settings.PortBase == 0) DrawPlacedTexts(state, FirstUseGreeting);
  state.settings.PortBase = 0;
  SetColor(Red);
  DrawPlacedTexts(state, PortPrompt);
}

void QuitPortScreen(StationState& state) {
  DrawQuitButton(ButtonLook::Pressed);
  state.input.PointerState.buttons = 0;
  Delay(100);
  state.settings.PortName = " ";
  state.input.KeyCode = KeyEsc;
}

void ResetFromPortScreen(StationState& state) {
  HidePointer();
  DrawResetButton(Images().PressedButtonFace, ResetLabelX);
  DrawStartStopPair(StartStopLook::Stopped);
  state.settings.PortName = " ";
  state.settings.Language = " ";
  state.input.KeyCode = KeyAltR;
  state.input.PointerState.buttons = 0;
}

// Start, Stop and Com do nothing here but beep.
void RefuseButton(StationState& state) {
  AlertBeep();
  state.input.KeyCode = KeyCodeNeutral;
}

void ChoosePortIfAsked(StationState& state) {
  for (int n = 1; n <= 4; ++n) {
    if (state.input.KeyCode == KeyPort1 + n - 1 || ClickIn(state, PortButtonRegions[n - 1])) {
      state.settings.PortName = PortNames[n - 1];
      HidePointer();
      state.input.KeyCode = KeyCodeNeutral;
      ApplyPortChoice(state);
    }
  }
}

enum class PortPass { GoOn, Ended };

PortPass PortScreenPass(StationState& state) {
  PollPointer(state);
  if (OrderlyEndRequested() || IsQuitCode(state.input.KeyCode) || ClickIn(state, QuitButtonRegion)) {
    QuitPortScreen(state);
    return PortPass::Ended;
  }
  if (state.input.KeyCode == KeyAltR || ClickIn(state, ResetButtonRegion)) {
    ResetFromPortScreen(state);
    return PortPass::Ended;
  }
  if (state.input.KeyCode == KeyAltS || ClickIn(state, StartButtonRegion)) RefuseButton(state);
  if (state.input.KeyCode == KeyAltT || ClickIn(state, StopButtonRegion)) RefuseButton(state);
  if (state.input.KeyCode == KeyAltC || ClickIn(state, ComButtonRegion)) RefuseButton(state);
  ChoosePortIfAsked(state);
  if (!(state.settings.PortName == "*")) return PortPass::Ended;
  if (KeyPressed()) state.input.KeyCode = ReadKey();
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

void SelectPort(StationState& state) {
  DrawComButton(Images().PressedButtonFace);
  if (state.input.KeyCode == KeyEsc || state.input.KeyCode == KeyAltX) return;
  DrawPortScreen(state);
  AlertBeep();
  CentrePointer(state);
  ShowPointer();
  while (PortScreenPass(state) == PortPass::GoOn) {
  }
}

void ApplyPortChoice(StationState& state) {
  const int number = PortNumberOfName(state.settings.PortName);
  if (number != 0) {
    const Point at = PortButtonAt[number - 1];
    PutImage(at.x, at.y, Images().PressedButtonFace);
    SetColor(White);
    OutTextXY(at.x + PortLabelInset, at.y + PortLabelInset, main_screen_texts::PortWord);
    SetColor(Red);
    OutTextXY(at.x + PortLabelInset, at.y + PortLabelInset, main_screen_texts::PortDigits[number - 1]);
    state.settings.PortBase = BaseOfComNumber(number);
  }
  DrawComButton(Images().RaisedButtonFace);
  state.input.PointerState.buttons = 0;
  ClearStatusLine();
  state.settings.SamplingCount = 0.0;
  state.input.KeyCode = KeyCodePortChosen;
}

void ShowInterfaceError(StationState& state) {
  HidePointer();
  FillTraceArea();
  ClearStatusLine();
  DrawStatusMessage(state, InterfaceErrorStatus);
  state.settings.PortName = "*";
  DrawComButton(Images().PressedButtonFace);
  FillTraceArea();
  SetColor(Red);
  DrawPlacedTexts(state, InterfaceErrorCauses);
  OutTextXY(SupportLineAt.x, SupportLineAt.y,
            std::string(SupportLinePrefix) + PathWithin(ReadmePath().string(), SupportPathColumns));
  DrawPlaced(state, InterfaceErrorKeyPrompt);
  state.settings.PortBase = 0;
  CentrePointer(state);
  ShowPointer();
  AlertBeep();
  state.settings.PortBase = InterfaceErrorMarker;
  ApplyPortChoice(state);
}

}  // namespace quarne
