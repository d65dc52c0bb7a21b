#pragma once
// The last key code and the pointer as last polled. Owned by control/; screen/pointer_input
// polls the pointer into it.

#include <cstdint>

namespace quarne {

struct PointerStateRecord {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

struct InputState {
  std::uint8_t KeyCode = 0;
  PointerStateRecord PointerState;
};

}  // namespace quarne
