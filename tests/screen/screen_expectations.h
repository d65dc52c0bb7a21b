#pragma once
// Expected pictures of the screen's widgets, built from the face rules and the font
// alone, and exact comparisons of them with the surface.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "machine/cp437.h"
#include "machine/font8x8.h"
#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "support/golden_image.h"

namespace quarne::testing {

// A rectangle of palette indices, row by row.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;
  Picture(int w, int h, int colour)
      : width(w), height(h),
        pixels(static_cast<std::size_t>(w * h), static_cast<std::uint8_t>(colour)) {}
  void Set(int x, int y, int colour) {
    if (x >= 0 && x < width && y >= 0 && y < height) {
      pixels[static_cast<std::size_t>(y * width + x)] = static_cast<std::uint8_t>(colour);
    }
  }
  int At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// What the surface shows now from (x, y) on.
inline Picture Snapshot(int x, int y, int width, int height) {
  Picture picture(width, height, Black);
  for (int row = 0; row < height; ++row) {
    for (int column = 0; column < width; ++column) picture.Set(column, row, GetPixel(x + column, y + row));
  }
  return picture;
}

// A button or arrow face: light grey, the top row and left column in the near colour
// (white raised, black pressed), the right column and bottom row in the other, the
// near edges owning the top-right and bottom-left corners.
inline Picture ExpectedFace(int width, int height, ButtonLook look) {
  const int near_edge = look == ButtonLook::Raised ? White : Black;
  const int far_edge = look == ButtonLook::Raised ? Black : White;
  Picture face(width, height, LightGrey);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (x == 0 || y == 0) {
        face.Set(x, y, near_edge);
      } else if (x == width - 1 || y == height - 1) {
        face.Set(x, y, far_edge);
      }
    }
  }
  return face;
}

// Paints the set pixels of `utf8` (drawn in code page 437) with its first cell at (x, y).
inline void PaintText(Picture& picture, int x, int y, std::string_view utf8, int colour) {
  const std::string codes = Utf8ToCp437(utf8);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const auto& glyph = Font8x8[static_cast<std::uint8_t>(codes[i])];
    for (int row = 0; row < 8; ++row) {
      for (int column = 0; column < 8; ++column) {
        if (glyph[static_cast<std::size_t>(row)] & (0x80u >> column)) {
          picture.Set(x + static_cast<int>(i) * 8 + column, y + row, colour);
        }
      }
    }
  }
}

// The surface from (x, y) on is exactly `expected`.
inline ::testing::AssertionResult ScreenShows(int x, int y, const Picture& expected) {
  long differing = 0;
  std::ostringstream first;
  for (int row = 0; row < expected.height; ++row) {
    for (int column = 0; column < expected.width; ++column) {
      const int found = GetPixel(x + column, y + row);
      if (found != expected.At(column, row) && differing++ == 0) {
        first << "(" << x + column << ", " << y + row << ") is " << found << ", expected "
              << expected.At(column, row);
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ; the first " << first.str();
}

// The cells of `utf8` at (x, y), and `trailing_cells` blank cells after it, show the
// text in `colour` and nothing but `background` elsewhere.
inline ::testing::AssertionResult TextShows(int x, int y, std::string_view utf8, int colour,
                                            int background, int trailing_cells = 0) {
  const int cells = static_cast<int>(Utf8ToCp437(utf8).size()) + trailing_cells;
  Picture expected(cells * 8, 8, background);
  PaintText(expected, 0, 0, utf8, colour);
  return ScreenShows(x, y, expected);
}

// A one-pixel outline of `colour`, corners included.
inline ::testing::AssertionResult OutlineShows(int x1, int y1, int x2, int y2, int colour) {
  for (const auto& edge : {std::array{x1, y1, x2, y1}, std::array{x1, y2, x2, y2},
                           std::array{x1, y1, x1, y2}, std::array{x2, y1, x2, y2}}) {
    const auto result = PixelsEqual(edge[0], edge[1], edge[2], edge[3], colour);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

// The rectangle as a saved image, to compare with one of the ten.
inline SavedImage ScreenImage(int x1, int y1, int x2, int y2) {
  SavedImage image(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, image);
  return image;
}

}  // namespace quarne::testing
