#pragma once
// The pointer driver: show (function 1), hide (2), read (3), place (4), with its
// visibility counter: visible at 0, never above 0, hidden below.

#include <cstdint>

namespace quarne {

struct PointerReading {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

void PointerDriverShow();
void PointerDriverHide();
PointerReading PointerDriverRead();
void PointerDriverPlace(int x, int y);
int PointerVisibilityCounter();
bool PointerVisible();

// Backends report what the pointing device does. A click holds the left button
// down for exactly the next read, then lets it go.
void PointerDeviceMoved(int x, int y);
void PointerDeviceButtons(std::uint16_t mask);
void PointerDeviceClick(int x, int y);
// Reset state: at (0, 0), no button, counter 0; the start-up hides the pointer.
void ResetPointerDriver();

}  // namespace quarne
