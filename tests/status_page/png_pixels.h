/*
 * Lets a test look at single pixels of a PNG held in memory. DecodePng fills an RgbPicture through
 * libpng's simplified interface, and At reads one pixel from it. A failed decode leaves the width
 * at 0 and no pixels, so check the size before calling At.
 */
#pragma once
// A PNG file's bytes decoded to 8-bit RGB by libpng.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quarne::testing {

struct RgbPicture {
  int width = 0, height = 0;  // 0: the bytes are no PNG
  std::vector<std::uint8_t> rgb;
  std::uint32_t At(int x, int y) const {
    // Rows follow each other without padding, 3 bytes a pixel: in a picture 10 wide, pixel (2, 1)
    // starts at (10 + 2) * 3 = 36. The caller keeps x and y inside the picture.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    // Red is the high byte: 255, 128, 0 gives 0xFF8000.
    return static_cast<std::uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

inline RgbPicture DecodePng(const std::string& bytes) {
  RgbPicture picture;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return picture;
  // The format must be set before the buffer is sized, because PNG_IMAGE_SIZE works from it.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which At relies on.
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return picture;
  }
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  picture.rgb = std::move(rgb);
  return picture;
}

}  // namespace quarne::testing
