#include "machine/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "machine/graphics.h"

namespace quarne {

namespace {

// libpng reports failures by long-jumping here; the pieces to release live outside.
bool WriteRows(std::FILE* file, const std::uint8_t* pixels, int width, int height,
               std::vector<png_byte>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* source = pixels + static_cast<std::size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      const Rgb& rgb = VgaPalette[source[x] & 0x0F];
      row[3 * x] = rgb.r;
      row[3 * x + 1] = rgb.g;
      row[3 * x + 2] = rgb.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePalettePng(const std::string& path, const std::uint8_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) {
    errno = EINVAL;
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  errno = 0;
  std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
  const bool written = WriteRows(file, pixels, width, height, row);
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) {
    errno = saved_errno != 0 ? saved_errno : EIO;
    std::remove(path.c_str());
    return false;
  }
  if (!closed) {
    if (errno == 0) errno = EIO;
    return false;
  }
  return true;
}

bool WriteScreenPng(const std::string& path) {
  return WritePalettePng(path, SurfacePixels(), ScreenWidth, ScreenHeight);
}

}  // namespace quarne
