#pragma once
// Drawing on a bitmap, for the screen's surface and for the pictures the station
// makes for the network alike. Every operation clips to the bitmap before it writes
// anything, so coordinates may lie anywhere, far away included, and costs nothing for
// what is off the bitmap. Each returns the smallest area holding every pixel it wrote,
// empty when it wrote none, so that an owner can keep track of what changed.
// No operation allocates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "machine/bitmap.h"

namespace quarne {

using WrittenArea = std::optional<PixelArea>;

// `into` grows to hold `more` as well.
void Include(WrittenArea& into, const WrittenArea& more);

// The pixel at (x, y), if it is inside.
template <typename Format>
WrittenArea SetPixel(Bitmap<Format>& bitmap, int x, int y, typename Format::Colour colour);

// Every pixel of `area`; an empty area fills nothing.
template <typename Format>
WrittenArea FillArea(Bitmap<Format>& bitmap, PixelArea area, typename Format::Colour colour);

// A one-pixel line including both end points. A sloped line is stepped along its
// longer axis from the end with the smaller coordinate on that axis, so a line drawn
// either way paints the same pixels: at step i the other axis is offset by
// i * minor / major rounded half up.
template <typename Format>
WrittenArea DrawLine(Bitmap<Format>& bitmap, int x1, int y1, int x2, int y2, typename Format::Colour colour);

// The four edges of `area` as one-pixel lines, corners included.
template <typename Format>
WrittenArea DrawOutline(Bitmap<Format>& bitmap, PixelArea area, typename Format::Colour colour);

// Pixels of `width` x `height` in the bitmap's format, row by row, with their top-left
// corner at (x, y); those that fall outside the bitmap are left out.
template <typename Format>
WrittenArea CopyPixels(Bitmap<Format>& bitmap, int x, int y, const std::uint8_t* pixels, long long width,
                       long long height);

// The station's 8 x 8 font: a cell's top-left corner at (x, y), each font pixel drawn
// as `scale` x `scale` pixels, only the glyph's set pixels painted and the rest of the
// cell left alone. A scale below 1 draws nothing.
constexpr int GlyphSize = 8;
template <typename Format>
WrittenArea DrawGlyph(Bitmap<Format>& bitmap, int x, int y, std::uint8_t code, typename Format::Colour colour,
                      int scale = 1);
// One cell after the other to the right, for text in code page 437...
template <typename Format>
WrittenArea DrawText(Bitmap<Format>& bitmap, int x, int y, std::string_view cp437, typename Format::Colour colour,
                     int scale = 1);
// ... or in UTF-8, drawn in code page 437 (a byte that is not valid UTF-8 is drawn as that code).
template <typename Format>
WrittenArea DrawUtf8Text(Bitmap<Format>& bitmap, int x, int y, std::string_view utf8, typename Format::Colour colour,
                         int scale = 1);
int TextWidth(std::string_view cp437, int scale = 1);

// What a flood fill works in, made once for a bitmap's size so that filling allocates
// nothing: a scan-line fill queues each pixel at most once from the row above and once
// from the row below, so twice the pixels (plus the seed) bound the queue.
// Neither is cleared here: a fill writes every cell it later reads.
struct FloodFillWork {
  FloodFillWork(int width, int height);
  int width, height;
  std::unique_ptr<std::uint32_t[]> queue;
  std::unique_ptr<std::uint8_t[]> open;  // 1 where the fill may still go: not the border and not yet filled
};

// The 4-connected region around (x, y) in `fill`, bounded by pixels of `border`. A
// seed on a border pixel or outside fills nothing. `work` is made for this bitmap's size.
template <typename Format>
WrittenArea FloodFill(Bitmap<Format>& bitmap, int x, int y, typename Format::Colour border,
                      typename Format::Colour fill, FloodFillWork& work);

}  // namespace quarne
