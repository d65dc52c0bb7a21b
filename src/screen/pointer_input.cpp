#include "screen/pointer_input.h"

#include "machine/delay.h"
#include "machine/pointer_driver.h"
#include "machine/sound.h"

namespace quarne {

namespace {
constexpr unsigned AlertFrequencyHz = 1000;
constexpr unsigned AlertDurationMs = 150;
}  // namespace

void PollPointer(InputState& input) {
  const PointerReading reading = PointerDriverRead();
  input.PointerState.x = reading.x;
  input.PointerState.y = reading.y;
  input.PointerState.buttons = reading.buttons;
}

void ShowPointer() { PointerDriverShow(); }

void HidePointer() { PointerDriverHide(); }

void PlacePointer(const InputState& input) {
  PointerDriverPlace(input.PointerState.x, input.PointerState.y);
}

void AlertBeep() {
  Sound(AlertFrequencyHz);
  Delay(AlertDurationMs);
  NoSound();
}

}  // namespace quarne
