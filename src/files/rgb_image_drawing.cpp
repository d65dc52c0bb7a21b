#include "files/rgb_image_drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "machine/font8x8.h"

namespace quarne {

namespace {

constexpr int GlyphSize = 8;

// What of a box lies inside the image: [left, right) x [top, bottom).
struct Clipped {
  int left, top, right, bottom;
  bool Empty() const { return left >= right || top >= bottom; }
};

Clipped Clip(const RgbImage& image, int x, int y, int width, int height) {
  return {std::max(x, 0), std::max(y, 0), std::min(x + width, image.width), std::min(y + height, image.height)};
}

void SetPixel(RgbImage& image, int x, int y, RgbColour colour) {
  std::uint8_t* pixel = &image.bytes[(static_cast<std::size_t>(y) * image.width + x) * 3];
  pixel[0] = colour.r;
  pixel[1] = colour.g;
  pixel[2] = colour.b;
}

void DrawGlyph(RgbImage& image, int x, int y, std::uint8_t code, RgbColour colour, int scale) {
  const Clipped box = Clip(image, x, y, GlyphSize * scale, GlyphSize * scale);
  if (box.Empty()) return;
  const auto& rows = Font8x8[code];
  for (int py = box.top; py < box.bottom; ++py) {
    const std::uint8_t bits = rows[(py - y) / scale];
    for (int px = box.left; px < box.right; ++px) {
      if (bits & (0x80 >> ((px - x) / scale))) SetPixel(image, px, py, colour);
    }
  }
}

}  // namespace

void FillRectangle(RgbImage& image, int x, int y, int width, int height, RgbColour colour) {
  const Clipped box = Clip(image, x, y, width, height);
  if (box.Empty()) return;
  for (int py = box.top; py < box.bottom; ++py) {
    for (int px = box.left; px < box.right; ++px) SetPixel(image, px, py, colour);
  }
}

void DrawText(RgbImage& image, int x, int y, std::string_view cp437, RgbColour colour, int scale) {
  if (scale < 1) return;
  const int advance = GlyphSize * scale;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    DrawGlyph(image, x + static_cast<int>(i) * advance, y, static_cast<std::uint8_t>(cp437[i]), colour, scale);
  }
}

int TextWidth(std::string_view cp437, int scale) { return static_cast<int>(cp437.size()) * GlyphSize * scale; }

}  // namespace quarne
