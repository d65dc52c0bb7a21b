#pragma once
// An RgbImage as the bytes of a PNG file.

#include <string>

#include "files/rgb_image.h"

namespace quarne {

// The PNG of `image` (8-bit RGB, no interlace); empty when the image is not WellFormed
// or libpng fails.
std::string PngBytes(const RgbImage& image);

}  // namespace quarne
