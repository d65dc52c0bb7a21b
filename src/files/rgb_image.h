#pragma once
// A picture the station makes for the network: 8-bit RGB, row by row from the top.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/bitmap.h"

namespace quarne {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bytes;  // width * height * 3, no padding between rows
};

// A size below zero is taken as zero.
inline RgbImage BlankImage(int width, int height, RgbColour colour) {
  width = std::max(width, 0);
  height = std::max(height, 0);
  RgbImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 3)};
  for (std::size_t at = 0; at < image.bytes.size(); at += 3) {
    image.bytes[at] = colour.r;
    image.bytes[at + 1] = colour.g;
    image.bytes[at + 2] = colour.b;
  }
  return image;
}

// The pixel at (x, y), which must be inside the image.
inline RgbColour PixelAt(const RgbImage& image, int x, int y) {
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return {image.bytes[at], image.bytes[at + 1], image.bytes[at + 2]};
}

// The image holds as many bytes as its size says (the encoders take no other).
inline bool WellFormed(const RgbImage& image) {
  return image.width > 0 && image.height > 0 &&
         image.bytes.size() == static_cast<std::size_t>(image.width) * image.height * 3;
}

// The image as a bitmap the rasteriser (machine/rasteriser.h) draws on; the image
// must be WellFormed and outlive the bitmap.
inline RgbBitmap BitmapOf(RgbImage& image) { return {image.bytes.data(), image.width, image.height}; }

}  // namespace quarne
