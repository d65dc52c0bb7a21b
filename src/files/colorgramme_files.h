#pragma once
// The colorgramme's files in the station's folder: a PNG and a JPEG under the names
// the network expects, and the JPEG's bytes for the upload.

#include <string>
#include <string_view>

#include "files/safe_file_write.h"
#include "files/rgb_image.h"

namespace quarne {

constexpr int ColorgrammeJpegQuality = 90;

// "Dupont_122026rmob.png": the observer, "_", the two-digit month, the four-digit year.
std::string ColorgrammePngName(std::string_view observer, int month, int year);
// "Dupont_122026.jpg".
std::string ColorgrammeJpegName(std::string_view observer, int month, int year);

struct ColorgrammeFiles {
  std::string png_name, jpeg_name;
  FileWriteOutcome png, jpeg;
  std::string jpeg_bytes;  // what the JPEG file holds when written; empty when encoding failed
};

// Writes `image` as both files in the current folder, each safely and on its own: a
// failure of one leaves the other written, and the old file of the one that failed as
// it was.
ColorgrammeFiles WriteColorgrammeFiles(const RgbImage& image, std::string_view observer, int month, int year);

}  // namespace quarne
