#pragma once
// The desktop pointer as the pointer driver reports it: positions in surface
// pixels, the button mask with bit 0 left, bit 1 right, bit 2 middle.

#include <SDL.h>

#include <cstdint>

#include "host/window_geometry.h"

namespace quarne {

class SdlWindow;

// The driver's mask bit of an SDL mouse button; 0 for the other buttons.
std::uint16_t DriverButtonBit(std::uint8_t sdl_button);

// The station sees the buttons only when it polls, so a button pressed and
// released between two polls is still reported down by the next poll, and only
// by that one.
class PointerButtonTracker {
 public:
  void Press(std::uint16_t bit);
  void Release(std::uint16_t bit);
  // A poll reads the mask now; releases it did not see yet are reported after it.
  void PollTaken();
  // Drops the buttons that were only held for a poll that has now been taken.
  void AfterPoll();
  // The mask the driver reports.
  std::uint16_t Reported() const { return down_ | held_for_poll_; }
  // The buttons the device holds down now.
  std::uint16_t Down() const { return down_; }

 private:
  std::uint16_t down_ = 0;
  std::uint16_t unseen_presses_ = 0;  // pressed since the last poll
  std::uint16_t held_for_poll_ = 0;   // released, but no poll saw them down yet
  std::uint16_t release_after_poll_ = 0;
};

// Mouse events of the window to the pointer driver, and the driver's requests
// (visibility, placement) to the desktop pointer.
class SdlPointer {
 public:
  explicit SdlPointer(SdlWindow& window) : window_(window) {}

  void OnMotion(const SDL_MouseMotionEvent& motion);
  void OnButton(const SDL_MouseButtonEvent& button);
  // At the start of every service call, before events are pumped; true when the
  // reported buttons changed.
  bool BeforeServiceCall();
  // A pointer poll is about to read the driver (events have been pumped).
  void PollComing();

  void SetVisible(bool visible);
  void Place(int surface_x, int surface_y);

 private:
  void ReportButtons(SurfacePoint at);

  SdlWindow& window_;
  PointerButtonTracker buttons_;
};

}  // namespace quarne
