#pragma once
// An RgbImage as the bytes of a JPEG file.

#include <string>

#include "files/rgb_image.h"

namespace quarne {

// The baseline JPEG of `image` at `quality` (taken into 1..100), its colour kept at
// full resolution; empty when the image is not WellFormed or libjpeg fails.
std::string JpegBytes(const RgbImage& image, int quality);

}  // namespace quarne
