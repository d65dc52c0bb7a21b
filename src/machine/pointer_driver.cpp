/*
 * Keeps one pointer state between two sides: the backend reports moves, buttons and clicks into
 * it, and the station shows, hides, places and reads it. Positions are clamped on the way in from
 * either side, so a reading is always on the screen. Calls from the station can go back out to the
 * backend, while device reports only change the state.
 */
#include "machine/pointer_driver.h"

#include <algorithm>
#include <string>

#include "machine/backend.h"
#include "machine/graphics.h"
#include "machine/trace.h"

namespace quarne {

namespace {
constexpr std::uint16_t LeftButton = 1;

struct PointerDriverState {
  int x = 0, y = 0;
  std::uint16_t buttons = 0;
  bool click_pending = false;
  // 0 is visible. The driver starts at 0 as after its own reset; the station's
  // start-up hides it (-1) and each interactive screen shows it again.
  int visibility_counter = 0;
};

PointerDriverState pointer;

// The driver's range is the screen of the 640 x 480 mode.
int ClampX(int x) { return std::clamp(x, 0, ScreenWidth - 1); }
int ClampY(int y) { return std::clamp(y, 0, ScreenHeight - 1); }

void ChangeCounter(int delta) {
  const bool was_visible = PointerVisible();
  // Hides nest but shows do not add up: two hides give -2 and need two shows, while a show at 0
  // stays at 0.
  pointer.visibility_counter = std::min(pointer.visibility_counter + delta, 0);
  // The backend hears only of real changes, so going from -1 to -2 tells it nothing.
  if (PointerVisible() != was_visible && BackendInstalled())
    Backend().PointerVisibilityChanged(PointerVisible());
}
}  // namespace

void PointerDriverShow() {
  TraceEvent("pointer show");
  ChangeCounter(+1);
}

void PointerDriverHide() {
  TraceEvent("pointer hide");
  ChangeCounter(-1);
}

PointerReading PointerDriverRead() {
  Backend().OnServiceCall(ServiceCall::PointerPoll);
  PointerReading reading;
  reading.x = static_cast<std::int16_t>(pointer.x);
  reading.y = static_cast<std::int16_t>(pointer.y);
  reading.buttons = pointer.buttons;
  // The latch keeps a click that came and went between two reads. Clearing the held bit as well
  // makes the following read show the button up, unless the device reports it again.
  if (pointer.click_pending) {
    reading.buttons |= LeftButton;
    pointer.buttons &= static_cast<std::uint16_t>(~LeftButton);
    pointer.click_pending = false;
  }
  return reading;
}

void PointerDriverPlace(int x, int y) {
  pointer.x = ClampX(x);
  pointer.y = ClampY(y);
  if (TraceOpen()) TraceEvent("pointer place " + std::to_string(pointer.x) + " " + std::to_string(pointer.y));
  if (BackendInstalled()) Backend().PointerPlaced(pointer.x, pointer.y);
}

int PointerVisibilityCounter() { return pointer.visibility_counter; }
bool PointerVisible() { return pointer.visibility_counter == 0; }

void PointerDeviceMoved(int x, int y) {
  pointer.x = ClampX(x);
  pointer.y = ClampY(y);
}

void PointerDeviceButtons(std::uint16_t mask) { pointer.buttons = mask; }

void PointerDeviceClick(int x, int y) {
  PointerDeviceMoved(x, y);
  pointer.click_pending = true;
}

void ResetPointerDriver() { pointer = PointerDriverState{}; }

}  // namespace quarne
