#pragma once
// The screen rectangles the loops test, each with strict comparisons, and the
// click test: the left button alone.

#include "control/station_state.h"

namespace quarne {

struct HitRegion {
  int left, right, top, bottom;  // a point hits when left < x < right and top < y < bottom
};

constexpr HitRegion QuitButtonRegion{175, 216, 20, 40};
constexpr HitRegion StartButtonRegion{255, 297, 20, 40};
constexpr HitRegion StopButtonRegion{335, 377, 20, 40};
constexpr HitRegion ComButtonRegion{415, 457, 20, 40};
constexpr HitRegion ResetButtonRegion{495, 536, 20, 40};
constexpr HitRegion RawCheckBoxRegion{326, 336, 290, 300};
constexpr HitRegion ThresholdUpButtonRegion{551, 567, 251, 266};
constexpr HitRegion ThresholdDownButtonRegion{551, 567, 321, 336};
constexpr HitRegion PortButtonRegions[4] = {
    {230, 270, 250, 270}, {280, 320, 250, 270}, {330, 370, 250, 270}, {380, 420, 250, 270}};
constexpr HitRegion FrenchFlagRegion{99, 176, 199, 241};
constexpr HitRegion BritishFlagRegion{399, 476, 199, 241};

constexpr bool Inside(const HitRegion& r, int x, int y) {
  return r.left < x && x < r.right && r.top < y && y < r.bottom;
}
// A click: the left button alone at the last poll, inside the region.
constexpr bool ClickIn(const StationState& state, const HitRegion& r) {
  return state.PointerState.buttons == 1 && Inside(r, state.PointerState.x, state.PointerState.y);
}

}  // namespace quarne
