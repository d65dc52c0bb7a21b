#include "files/png_encoding.h"

#include "machine/png_writer.h"

namespace quarne {

std::string PngBytes(const RgbImage& image) {
  if (!WellFormed(image)) return {};
  return RgbPngBytes(image.bytes.data(), image.width, image.height);
}

}  // namespace quarne
