#include "control/pause.h"

#include "control/station_events.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "screen/input_regions.h"
#include "station/key_codes.h"
#include "screen/acquisition_steps.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"
#include "control/station_state.h"

namespace quarne {

namespace {

void ShowPaused() {
  DrawPausedButtons();
}

// One poll of the paused screen: Start marks KeyCode 125; Com and Quit end acquisition.
std::optional<AcquisitionOutcome> PausePoll(StationState& state) {
  PollPointer(state.input);
  if (OrderlyEndRequested()) {
    DrawQuitButton(ButtonLook::Pressed);
    state.input.PointerState.buttons = 0;
    return AcquisitionOutcome::Quit;
  }
  if (ClickIn(state.input, StartButtonRegion)) state.input.KeyCode = KeyCodeStartInPause;
  if (ClickIn(state.input, ComButtonRegion)) return AcquisitionOutcome::Com;
  if (ClickIn(state.input, QuitButtonRegion)) {
    DrawQuitButton(ButtonLook::Pressed);
    state.input.PointerState.buttons = 0;
    return AcquisitionOutcome::Quit;
  }
  return std::nullopt;
}

void Resume(StationState& state) {
  DrawResumedButtons();
  state.input.KeyCode = KeyCodeNeutral;
  state.input.PointerState.buttons = 0;
}

}  // namespace

std::optional<AcquisitionOutcome> Pause(StationState& state) {
  ShowPaused();
  NoteActivity(state, StationActivity::Paused);
  do {
    if (const auto outcome = PausePoll(state)) return outcome;
  } while (!KeyPressed() && state.input.KeyCode != KeyCodeStartInPause);
  // The key that ends the pause is dropped; an extended key's scan code stays.
  if (KeyPressed() && state.input.KeyCode != KeyCodeStartInPause) ReadKey();
  Resume(state);
  NoteActivity(state, StationActivity::Counting);
  return std::nullopt;
}

}  // namespace quarne
