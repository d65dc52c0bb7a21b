#pragma once
// The click test the loops make: the left button alone, inside a region of the layout.

#include "screen/layout.h"
#include "station/input_state.h"

namespace quarne {

constexpr bool Inside(const HitRegion& r, int x, int y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}
// A click: the left button alone at the last poll, inside the region.
constexpr bool ClickIn(const InputState& input, const HitRegion& r) {
  return input.PointerState.buttons == 1 && Inside(r, input.PointerState.x, input.PointerState.y);
}

}  // namespace quarne
