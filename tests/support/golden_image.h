#pragma once
// Pixel checks on the graphics surface: whole-screen comparisons with a golden PNG
// kept beside the test, rectangles of one colour, and reading PNGs back.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quarne::testing {

// A PNG read back as 8-bit RGB, row by row.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3
};
// Any PNG (palette, grey, alpha, 16-bit) converted to 8-bit RGB; nullopt when unreadable.
std::optional<RgbImage> ReadPngRgb(const std::string& path);

// Compares the surface with the golden PNG at `golden_png_path`
// (tests/<folder>/golden/NAME.png). On a mismatch it writes NAME-ACTUAL.png beside it
// and names the first differing pixel and the number that differ. With the
// environment variable QUARNE_UPDATE_GOLDEN=1 it writes the golden instead.
::testing::AssertionResult ScreenMatchesGolden(const std::string& golden_png_path);
#define EXPECT_SCREEN_MATCHES_GOLDEN(path) EXPECT_TRUE(::quarne::testing::ScreenMatchesGolden(path))
inline void ExpectScreenMatchesGolden(const std::string& golden_png_path) {
  EXPECT_TRUE(ScreenMatchesGolden(golden_png_path));
}
// The golden folder of a test folder: GoldenPath("screen", "main") is
// <source>/tests/screen/golden/main.png.
std::string GoldenPath(const std::string& test_folder, const std::string& name);

// Every pixel of the rectangle (corners included, in any order) has `colour`;
// otherwise names the first that does not and how many do not.
::testing::AssertionResult PixelsEqual(int x1, int y1, int x2, int y2, int colour);
// How many pixels of the rectangle (corners included) have `colour`.
int CountPixels(int x1, int y1, int x2, int y2, int colour);
// How many pixels of the whole screen have `colour`.
int CountScreenPixels(int colour);

}  // namespace quarne::testing
