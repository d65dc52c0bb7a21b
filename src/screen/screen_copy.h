#pragma once
// The screen as the copy beside the station (the status page) takes it: what changed
// since that copy's last look, and the pixels of an area. Areas have their edges
// included.

#include <cstdint>
#include <optional>

#include "machine/bitmap.h"

namespace quarne {

PixelArea WholeScreenArea();
// The bounding box of what was drawn since the copy's last call, and forgotten for the
// copy only (the window keeps its own); empty when nothing was.
std::optional<PixelArea> TakeScreenChangeForCopy();
// The area's palette indices into `to`, a whole screen's buffer, row by row.
void CopyScreenArea(std::uint8_t* to, const PixelArea& area);

}  // namespace quarne
