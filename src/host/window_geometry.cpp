/*
 * Maps between output pixels and surface pixels in whole numbers. PlaceSurface derives the scale
 * and corner that both point mappings work from, so a placement holds only for the output size it
 * was made from.
 */
#include "host/window_geometry.h"

#include <algorithm>

#include "machine/graphics.h"

namespace quarne {

namespace {
constexpr int MaxDefaultScale = 3;

int WholeFactorThatFits(int width, int height) {
  return std::min(width / ScreenWidth, height / ScreenHeight);
}

// Floor division, so that points left of or above the surface stay outside it.
int FloorDiv(int value, int divisor) {
  const int quotient = value / divisor;
  // Division truncates toward zero: -1 / 2 gives 0 with a remainder, and the correction makes it
  // -1.
  return (value % divisor != 0 && value < 0) ? quotient - 1 : quotient;
}
}  // namespace

int DefaultWindowScale(int desktop_width, int desktop_height) {
  return std::clamp(WholeFactorThatFits(desktop_width, desktop_height), 1, MaxDefaultScale);
}

SurfacePlacement PlaceSurface(int output_width, int output_height) {
  SurfacePlacement placement;
  // An output of 1920 x 1080 gives min(3, 2) = 2, hence left 320 and top 60.
  placement.scale = std::max(1, WholeFactorThatFits(output_width, output_height));
  placement.left = (output_width - ScreenWidth * placement.scale) / 2;
  placement.top = (output_height - ScreenHeight * placement.scale) / 2;
  return placement;
}

SurfacePoint SurfacePointAt(const SurfacePlacement& placement, int output_x, int output_y) {
  const int x = FloorDiv(output_x - placement.left, placement.scale);
  const int y = FloorDiv(output_y - placement.top, placement.scale);
  return {std::clamp(x, 0, ScreenWidth - 1), std::clamp(y, 0, ScreenHeight - 1)};
}

SurfacePoint OutputPointAt(const SurfacePlacement& placement, int surface_x, int surface_y) {
  // Half a scale moves from the square's corner to its middle: at scale 3 the offset is 1.
  return {placement.left + surface_x * placement.scale + placement.scale / 2,
          placement.top + surface_y * placement.scale + placement.scale / 2};
}

}  // namespace quarne
