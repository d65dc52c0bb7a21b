#include "host/sdl_pointer.h"

#include <string>

#include "machine/pointer_driver.h"
#include "host/sdl_window.h"
#include "machine/trace.h"

namespace quarne {

namespace {
constexpr std::uint16_t LeftBit = 1, RightBit = 2, MiddleBit = 4;
}

std::uint16_t DriverButtonBit(std::uint8_t sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT: return LeftBit;
    case SDL_BUTTON_RIGHT: return RightBit;
    case SDL_BUTTON_MIDDLE: return MiddleBit;
    default: return 0;
  }
}

void PointerButtonTracker::Press(std::uint16_t bit) {
  down_ |= bit;
  unseen_presses_ |= bit;
  held_for_poll_ &= static_cast<std::uint16_t>(~bit);
  release_after_poll_ &= static_cast<std::uint16_t>(~bit);
}

void PointerButtonTracker::Release(std::uint16_t bit) {
  down_ &= static_cast<std::uint16_t>(~bit);
  if (unseen_presses_ & bit) held_for_poll_ |= bit;
}

void PointerButtonTracker::PollTaken() {
  unseen_presses_ = 0;
  release_after_poll_ |= held_for_poll_;
}

void PointerButtonTracker::AfterPoll() {
  held_for_poll_ &= static_cast<std::uint16_t>(~release_after_poll_);
  release_after_poll_ = 0;
}

void SdlPointer::OnMotion(const SDL_MouseMotionEvent& motion) {
  if (motion.which == SDL_TOUCH_MOUSEID) return;
  const SurfacePoint at = window_.SurfacePointAtWindow(motion.x, motion.y);
  PointerDeviceMoved(at.x, at.y);
}

void SdlPointer::OnButton(const SDL_MouseButtonEvent& button) {
  const std::uint16_t bit = DriverButtonBit(button.button);
  if (bit == 0 || button.which == SDL_TOUCH_MOUSEID) return;
  if (button.state == SDL_PRESSED) {
    buttons_.Press(bit);
  } else {
    buttons_.Release(bit);
  }
  ReportButtons(window_.SurfacePointAtWindow(button.x, button.y));
}

bool SdlPointer::BeforeServiceCall() {
  const std::uint16_t before = buttons_.Reported();
  buttons_.AfterPoll();
  if (buttons_.Reported() == before) return false;
  PointerDeviceButtons(buttons_.Reported());
  return true;
}

void SdlPointer::PollComing() { buttons_.PollTaken(); }

void SdlPointer::ReportButtons(SurfacePoint at) {
  PointerDeviceMoved(at.x, at.y);
  PointerDeviceButtons(buttons_.Reported());
  if (TraceOpen()) {
    TraceEvent("pointer buttons " + std::to_string(buttons_.Down()) + " " + std::to_string(at.x) +
               " " + std::to_string(at.y));
  }
}

void SdlPointer::SetVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlPointer::Place(int surface_x, int surface_y) {
  // Moving the pointer of a window the observer is not using would steal it.
  if (window_.HasInputFocus()) window_.WarpPointerToSurface(surface_x, surface_y);
}

}  // namespace quarne
