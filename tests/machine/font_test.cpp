#include <gtest/gtest.h>

#include <set>
#include <string>

#include "machine/font8x8.h"

namespace quarne {
namespace {

using Glyph = std::array<std::uint8_t, 8>;

std::string Art(const Glyph& glyph) {
  std::string art;
  for (const std::uint8_t row : glyph) {
    for (int column = 0; column < 8; ++column) art += (row & (0x80 >> column)) ? '#' : '.';
    art += '\n';
  }
  return art;
}

bool Blank(const Glyph& glyph) {
  for (const std::uint8_t row : glyph) {
    if (row != 0) return false;
  }
  return true;
}

// Glyphs from each source font: the code page 850 font (letters, symbols, the accents
// the texts use), the code page 865 font (box lines and Greek that 850 lacks) and the
// Unicode font (the cent and yen signs).
TEST(FontTest, GlyphsComeFromTheRightPlaces) {
  const struct {
    std::uint8_t code;
    Glyph glyph;
  } cases[] = {
      {'A', {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}},
      {'1', {0x18, 0x38, 0x18, 0x18, 0x18, 0x18, 0x7E, 0x00}},
      {0x82, {0x0C, 0x18, 0x7C, 0xC6, 0xFE, 0xC0, 0x7C, 0x00}},  // é
      {0x8A, {0x30, 0x18, 0x7C, 0xC6, 0xFE, 0xC0, 0x7C, 0x00}},  // è
      {0x88, {0x7C, 0x82, 0x7C, 0xC6, 0xFE, 0xC0, 0x7C, 0x00}},  // ê
      {0x10, {0x80, 0xE0, 0xF8, 0xFE, 0xF8, 0xE0, 0x80, 0x00}},  // ►
      {0x11, {0x02, 0x0E, 0x3E, 0xFE, 0x3E, 0x0E, 0x02, 0x00}},  // ◄
      {0x1E, {0x00, 0x18, 0x3C, 0x7E, 0xFF, 0xFF, 0x00, 0x00}},  // ▲
      {0x1F, {0x00, 0xFF, 0xFF, 0x7E, 0x3C, 0x18, 0x00, 0x00}},  // ▼
      {0xC9, {0x00, 0x00, 0x3F, 0x30, 0x37, 0x36, 0x36, 0x36}},  // ╔
      {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // █
      {0xE0, {0x00, 0x00, 0x76, 0xDC, 0xC8, 0xDC, 0x76, 0x00}},  // α
      {0x9E, {0xF8, 0xCC, 0xCC, 0xFA, 0xC6, 0xCF, 0xC6, 0xC7}},  // ₧
      {0x9B, {0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18}},  // ¢
      {' ', {0, 0, 0, 0, 0, 0, 0, 0}},
      {0x00, {0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Art(Font8x8[c.code]), Art(c.glyph)) << "code " << int{c.code};
  }
}

TEST(FontTest, EveryVisibleCodeHasAGlyph) {
  for (int code = 1; code < 256; ++code) {
    if (code == ' ' || code == 0xFF) continue;
    EXPECT_FALSE(Blank(Font8x8[static_cast<std::size_t>(code)])) << "code " << code;
  }
  EXPECT_TRUE(Blank(Font8x8[0xFF]));
}

// Box lines single, double and mixed, shades and blocks: 48 different shapes, not
// single-line stand-ins for the double ones.
TEST(FontTest, BoxDrawingGlyphsAreAllDifferent) {
  std::set<Glyph> shapes;
  for (int code = 0xB0; code <= 0xDF; ++code)
    shapes.insert(Font8x8[static_cast<std::size_t>(code)]);
  EXPECT_EQ(shapes.size(), 48u);
}

TEST(FontTest, GreekAndMathematicalGlyphsAreAllDifferent) {
  std::set<Glyph> shapes;
  for (int code = 0xE0; code <= 0xFE; ++code)
    shapes.insert(Font8x8[static_cast<std::size_t>(code)]);
  EXPECT_EQ(shapes.size(), 31u);
}

}  // namespace
}  // namespace quarne
