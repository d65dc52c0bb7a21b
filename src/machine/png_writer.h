#pragma once
// Screen shots: the surface as a 640 x 480 PNG in the exact palette colours.

#include <cstdint>
#include <string>

namespace quarne {

// Writes `pixels` (palette indices, row by row) as an RGB PNG. False with errno
// set when the file cannot be written.
bool WritePalettePng(const std::string& path, const std::uint8_t* pixels, int width, int height);
bool WriteScreenPng(const std::string& path);

}  // namespace quarne
