#pragma once
// A bitmap: width x height pixels, row by row from the top-left corner with no
// padding between rows, over bytes its owner keeps (the screen's surface, a picture
// for the network). A pixel is one palette index, or three bytes of 8-bit RGB.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace quarne {

struct RgbColour {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const RgbColour&, const RgbColour&) = default;
};

// A rectangle of pixels, its edges included: empty when right < left or bottom < top.
struct PixelArea {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const PixelArea&) const = default;
  bool Empty() const { return right < left || bottom < top; }
};

// The area between two corners given in any order.
inline PixelArea AreaBetween(int x1, int y1, int x2, int y2) {
  return {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// One byte a pixel: a palette index.
struct PaletteIndexPixels {
  using Colour = std::uint8_t;
  static constexpr int Bytes = 1;
  static void Store(std::uint8_t* at, Colour colour) { *at = colour; }
  static Colour Load(const std::uint8_t* at) { return *at; }
  static void StoreRun(std::uint8_t* at, int count, Colour colour) {
    std::memset(at, colour, static_cast<std::size_t>(count));
  }
};

// Three bytes a pixel: red, green, blue.
struct RgbPixels {
  using Colour = RgbColour;
  static constexpr int Bytes = 3;
  static void Store(std::uint8_t* at, Colour colour) {
    at[0] = colour.r;
    at[1] = colour.g;
    at[2] = colour.b;
  }
  static Colour Load(const std::uint8_t* at) { return {at[0], at[1], at[2]}; }
  static void StoreRun(std::uint8_t* at, int count, Colour colour) {
    for (int i = 0; i < count; ++i, at += Bytes) Store(at, colour);
  }
};

template <typename Format>
class Bitmap {
 public:
  using Colour = typename Format::Colour;

  // `bytes` holds width * height pixels and outlives the bitmap; a size below zero is zero.
  Bitmap(std::uint8_t* bytes, int width, int height)
      : bytes_(bytes), width_(std::max(width, 0)), height_(std::max(height, 0)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelArea Bounds() const { return {0, 0, width_ - 1, height_ - 1}; }
  bool Contains(int x, int y) const { return x >= 0 && x < width_ && y >= 0 && y < height_; }
  std::ptrdiff_t RowBytes() const { return static_cast<std::ptrdiff_t>(width_) * Format::Bytes; }

  // The pixel at (x, y), which must be inside the bitmap.
  std::uint8_t* PixelBytes(int x, int y) const {
    return bytes_ + (static_cast<std::ptrdiff_t>(y) * width_ + x) * Format::Bytes;
  }
  Colour At(int x, int y) const { return Format::Load(PixelBytes(x, y)); }

 private:
  std::uint8_t* bytes_;
  int width_, height_;
};

using PaletteBitmap = Bitmap<PaletteIndexPixels>;
using RgbBitmap = Bitmap<RgbPixels>;

}  // namespace quarne
