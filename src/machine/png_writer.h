#pragma once
// Screen shots: the surface as a 640 x 480 PNG in the exact palette colours.

#include <cstdint>
#include <string>

namespace quarne {

// The PNG file of `rgb` (8-bit RGB, row by row, no interlace); empty when libpng fails
// or the size is not positive.
std::string RgbPngBytes(const std::uint8_t* rgb, int width, int height);
// Writes `pixels` (palette indices, row by row) as an RGB PNG. False with errno
// set when the file cannot be written.
bool WritePalettePng(const std::string& path, const std::uint8_t* pixels, int width, int height);
bool WriteScreenPng(const std::string& path);

}  // namespace quarne
