#include "machine/rasteriser.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "machine/bitmap.h"

namespace quarne {
namespace {

// A small bitmap of an odd size, with guard bytes on either side of its pixels.
constexpr int Width = 37, Height = 23;
constexpr std::size_t Guard = 64;
constexpr std::uint8_t GuardByte = 0xA5;

template <typename Format>
struct GuardedBitmap {
  std::vector<std::uint8_t> bytes =
      std::vector<std::uint8_t>(2 * Guard + static_cast<std::size_t>(Width) * Height * Format::Bytes, 0);
  GuardedBitmap() {
    for (std::size_t i = 0; i < Guard; ++i) bytes[i] = bytes[bytes.size() - 1 - i] = GuardByte;
  }
  Bitmap<Format> View() { return {bytes.data() + Guard, Width, Height}; }
  bool GuardsIntact() const {
    for (std::size_t i = 0; i < Guard; ++i) {
      if (bytes[i] != GuardByte || bytes[bytes.size() - 1 - i] != GuardByte) return false;
    }
    return true;
  }
  // Which pixels are no longer zero, row by row.
  std::vector<bool> Painted() {
    const Bitmap<Format> view = View();
    std::vector<bool> painted;
    for (int y = 0; y < Height; ++y) {
      for (int x = 0; x < Width; ++x) painted.push_back(view.At(x, y) != typename Format::Colour{});
    }
    return painted;
  }
};

std::optional<PixelArea> BoxOf(const std::vector<bool>& painted) {
  WrittenArea box;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width; ++x) {
      if (painted[static_cast<std::size_t>(y * Width + x)]) Include(box, PixelArea{x, y, x, y});
    }
  }
  return box;
}

// One drawing operation, given for either pixel format with its one non-zero colour.
struct DrawCase {
  const char* name;
  std::function<WrittenArea(PaletteBitmap&, std::uint8_t)> palette;
  std::function<WrittenArea(RgbBitmap&, RgbColour)> rgb;
};

// The same call, once for each format.
#define BOTH_FORMATS(call)                                                    \
  [](PaletteBitmap& bitmap, std::uint8_t colour) { return call; },            \
      [](RgbBitmap& bitmap, RgbColour colour) { return call; }

const std::vector<std::uint8_t> Image2x3 = {1, 1, 1, 1, 1, 1};
const std::vector<std::uint8_t> Image2x3Rgb(2 * 3 * 3, 200);

TEST(Rasteriser, EveryOperationPaintsTheSamePixelsInEitherFormatAndReportsTheirBox) {
  const std::vector<DrawCase> cases = {
      {"pixel", BOTH_FORMATS(SetPixel(bitmap, 3, 4, colour))},
      {"pixel outside", BOTH_FORMATS(SetPixel(bitmap, Width, 4, colour))},
      {"area across the bottom-right corner", BOTH_FORMATS(FillArea(bitmap, {30, 20, 60, 40}, colour))},
      {"empty area", BOTH_FORMATS(FillArea(bitmap, {5, 5, 4, 9}, colour))},
      {"area of far-away corners", BOTH_FORMATS(FillArea(bitmap, {INT_MIN, 2, INT_MAX, 3}, colour))},
      {"sloped line through the bitmap", BOTH_FORMATS(DrawLine(bitmap, -20, -3, 50, 30, colour))},
      {"steep line", BOTH_FORMATS(DrawLine(bitmap, 8, 22, 2, 0, colour))},
      {"line with far-away ends", BOTH_FORMATS(DrawLine(bitmap, INT_MIN, 7, INT_MAX, 7, colour))},
      {"outline across the left edge", BOTH_FORMATS(DrawOutline(bitmap, {-3, 2, 9, 12}, colour))},
      {"copy across the top edge",
       [](PaletteBitmap& bitmap, std::uint8_t) { return CopyPixels(bitmap, 4, -1, Image2x3.data(), 2, 3); },
       [](RgbBitmap& bitmap, RgbColour) { return CopyPixels(bitmap, 4, -1, Image2x3Rgb.data(), 2, 3); }},
      {"glyph", BOTH_FORMATS(DrawGlyph(bitmap, 2, 2, 'A', colour))},
      {"glyph at twice the size across the right edge", BOTH_FORMATS(DrawGlyph(bitmap, 27, 5, 'A', colour, 2))},
      {"glyph at scale 0", BOTH_FORMATS(DrawGlyph(bitmap, 2, 2, 'A', colour, 0))},
      {"text running off the right edge", BOTH_FORMATS(DrawText(bitmap, -4, 14, "WWWWWW", colour))},
      {"UTF-8 text", BOTH_FORMATS(DrawUtf8Text(bitmap, 1, 1, "é°", colour))},
  };
  for (const DrawCase& c : cases) {
    GuardedBitmap<PaletteIndexPixels> palette;
    GuardedBitmap<RgbPixels> rgb;
    PaletteBitmap palette_view = palette.View();
    RgbBitmap rgb_view = rgb.View();
    const WrittenArea palette_written = c.palette(palette_view, 9);
    const WrittenArea rgb_written = c.rgb(rgb_view, RgbColour{0, 200, 0});
    EXPECT_TRUE(palette.GuardsIntact()) << c.name << ": wrote outside the palette bitmap";
    EXPECT_TRUE(rgb.GuardsIntact()) << c.name << ": wrote outside the RGB bitmap";
    EXPECT_EQ(palette.Painted(), rgb.Painted()) << c.name << ": the formats paint different pixels";
    EXPECT_EQ(palette_written, BoxOf(palette.Painted())) << c.name << ": not the box of the pixels written";
    EXPECT_EQ(rgb_written, palette_written) << c.name;
  }
}

TEST(Rasteriser, AFloodFillStopsAtItsBorderInEitherFormat) {
  GuardedBitmap<PaletteIndexPixels> palette;
  GuardedBitmap<RgbPixels> rgb;
  PaletteBitmap palette_view = palette.View();
  RgbBitmap rgb_view = rgb.View();
  const RgbColour border{255, 0, 0}, fill{0, 0, 255};
  DrawOutline(palette_view, {3, 2, 20, 15}, std::uint8_t{4});
  DrawOutline(rgb_view, {3, 2, 20, 15}, border);
  FloodFillWork palette_work(Width, Height), rgb_work(Width, Height);
  const WrittenArea palette_filled = FloodFill(palette_view, 10, 10, std::uint8_t{4}, std::uint8_t{1}, palette_work);
  const WrittenArea rgb_filled = FloodFill(rgb_view, 10, 10, border, fill, rgb_work);
  EXPECT_EQ(palette_filled, (PixelArea{4, 3, 19, 14}));
  EXPECT_EQ(rgb_filled, palette_filled);
  EXPECT_EQ(palette.Painted(), rgb.Painted());
  EXPECT_EQ(rgb_view.At(4, 3), fill);
  EXPECT_EQ(rgb_view.At(3, 3), border);
  EXPECT_EQ(rgb_view.At(21, 3), RgbColour{}) << "the fill left its border";
  EXPECT_EQ(FloodFill(rgb_view, 3, 2, border, fill, rgb_work), std::nullopt) << "a seed on the border";
  EXPECT_TRUE(palette.GuardsIntact());
  EXPECT_TRUE(rgb.GuardsIntact());
}

}  // namespace
}  // namespace quarne
