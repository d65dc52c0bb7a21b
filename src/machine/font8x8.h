#pragma once
// The 8 x 8 glyphs of code page 437, generated at build time from the console fonts.
// Row r of glyph c is Font8x8[c][r]; bit 7 is the leftmost pixel.

#include <array>
#include <cstdint>

namespace quarne {
extern const std::array<std::array<std::uint8_t, 8>, 256> Font8x8;
}
