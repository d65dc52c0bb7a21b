#pragma once
// The click test the loops make: the left button alone, inside a region of the layout.

#include "screen/layout.h"
#include "station/station_state.h"

namespace quarne {

constexpr bool Inside(const HitRegion& r, int x, int y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}
// A click: the left button alone at the last poll, inside the region.
constexpr bool ClickIn(const StationState& state, const HitRegion& r) {
  return state.input.PointerState.buttons == 1 && Inside(r, state.input.PointerState.x, state.input.PointerState.y);
}

}  // namespace quarne
