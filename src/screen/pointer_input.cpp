#include "screen/pointer_input.h"

#include "machine/delay.h"
#include "machine/pointer_driver.h"
#include "machine/sound.h"

namespace quarne {

namespace {
constexpr unsigned AlertFrequencyHz = 1000;
constexpr unsigned AlertDurationMs = 150;
}  // namespace

void PollPointer(StationState& state) {
  const PointerReading reading = PointerDriverRead();
  state.input.PointerState.x = reading.x;
  state.input.PointerState.y = reading.y;
  state.input.PointerState.buttons = reading.buttons;
}

void ShowPointer() { PointerDriverShow(); }

void HidePointer() { PointerDriverHide(); }

void PlacePointer(const StationState& state) {
  PointerDriverPlace(state.input.PointerState.x, state.input.PointerState.y);
}

void AlertBeep() {
  Sound(AlertFrequencyHz);
  Delay(AlertDurationMs);
  NoSound();
}

}  // namespace quarne
