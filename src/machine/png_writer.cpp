#include "machine/png_writer.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "machine/graphics.h"

namespace quarne {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), size);
}

void NoFlush(png_structp) {}

// libpng reports failures by long-jumping back here, so nothing in this frame may
// need destroying.
bool Encode(const std::uint8_t* rgb, int width, int height, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, NoFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  for (int y = 0; y < height; ++y) png_write_row(png, rgb + static_cast<std::size_t>(y) * row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

std::vector<std::uint8_t> PaletteToRgb(const std::uint8_t* pixels, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  for (std::size_t i = 0; i < rgb.size() / 3; ++i) {
    const RgbColour& colour = VgaPalette[pixels[i] & 0x0F];
    rgb[3 * i] = colour.r;
    rgb[3 * i + 1] = colour.g;
    rgb[3 * i + 2] = colour.b;
  }
  return rgb;
}

}  // namespace

std::string RgbPngBytes(const std::uint8_t* rgb, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  std::string out;
  if (!Encode(rgb, width, height, out)) return {};
  return out;
}

bool WritePalettePng(const std::string& path, const std::uint8_t* pixels, int width, int height) {
  if (width <= 0 || height <= 0) {
    errno = EINVAL;
    return false;
  }
  const std::string png = RgbPngBytes(PaletteToRgb(pixels, width, height).data(), width, height);
  if (png.empty()) {
    errno = ENOMEM;
    return false;
  }
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  errno = 0;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  const int saved_errno = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written || !closed) {
    errno = saved_errno != 0 ? saved_errno : errno != 0 ? errno : EIO;
    if (!written) std::remove(path.c_str());
    return false;
  }
  return true;
}

bool WriteScreenPng(const std::string& path) {
  return WritePalettePng(path, SurfacePixels(), ScreenWidth, ScreenHeight);
}

}  // namespace quarne
