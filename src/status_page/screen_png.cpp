#include "status_page/screen_png.h"

#include <vector>

#include "machine/graphics.h"
#include "machine/png_writer.h"

namespace quarne {

std::string ScreenPng(const ScreenCopy& copy) {
  std::vector<std::uint8_t> rgb(copy.pixels.size() * 3);
  std::uint8_t* out = rgb.data();
  for (const std::uint8_t index : copy.pixels) {
    const RgbColour& colour = VgaPalette[index & 0x0F];
    *out++ = colour.r;
    *out++ = colour.g;
    *out++ = colour.b;
  }
  return RgbPngBytes(rgb.data(), SnapshotScreenWidth, SnapshotScreenHeight);
}

std::string ScreenPngCache::PngOf(const ScreenCopy& copy) {
  std::lock_guard lock(mutex_);
  if (copy.copies != copies_ || png_.empty()) {
    png_ = ScreenPng(copy);
    copies_ = copy.copies;
  }
  return png_;
}

}  // namespace quarne
