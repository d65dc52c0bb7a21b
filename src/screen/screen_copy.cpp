#include "screen/screen_copy.h"

#include <cstddef>
#include <cstring>

#include "machine/graphics.h"
#include "station/station_snapshot.h"

namespace quarne {

static_assert(SnapshotScreenWidth == ScreenWidth && SnapshotScreenHeight == ScreenHeight);

PixelArea WholeScreenArea() { return {0, 0, ScreenWidth - 1, ScreenHeight - 1}; }

std::optional<PixelArea> TakeScreenChangeForCopy() { return TakeChangedArea(ChangedAreaTaker::ScreenCopy); }

// Row by row: a single copy of a large area takes glibc's string-instruction path,
// which some processors run many times slower than copies of a row's size.
void CopyScreenArea(std::uint8_t* to, const PixelArea& area) {
  const std::size_t width = static_cast<std::size_t>(area.right - area.left + 1);
  for (int row = area.top; row <= area.bottom; ++row) {
    const std::size_t at = static_cast<std::size_t>(row * ScreenWidth + area.left);
    std::memcpy(to + at, SurfacePixels() + at, width);
  }
}

}  // namespace quarne
