#include "machine/png_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <vector>

#include "machine/graphics.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

// The sixteen colours, as the screen shots must hold them.
// clang-format off
constexpr std::uint8_t ExpectedRgb[16][3] = {
    {0, 0, 0}, {0, 0, 170}, {0, 170, 0}, {0, 170, 170},
    {170, 0, 0}, {170, 0, 170}, {170, 85, 0}, {170, 170, 170},
    {85, 85, 85}, {85, 85, 255}, {85, 255, 85}, {85, 255, 255},
    {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
};
// clang-format on

TEST(PngWriterTest, APaletteImageReadsBackInThePaletteColours) {
  testing::TempFolder folder;
  constexpr int Width = 16, Height = 3;
  std::vector<std::uint8_t> pixels(Width * Height);
  for (int i = 0; i < Width * Height; ++i)
    pixels[i] = static_cast<std::uint8_t>((i + i / Width) % 16);
  const std::string path = (folder / "colours.png").string();
  ASSERT_TRUE(WritePalettePng(path, pixels.data(), Width, Height));
  const auto image = testing::ReadPngRgb(path);
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, Width);
  ASSERT_EQ(image->height, Height);
  for (int i = 0; i < Width * Height; ++i) {
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_EQ(image->rgb[i * 3 + channel], ExpectedRgb[pixels[i]][channel]) << "pixel " << i;
    }
  }
}

TEST(PngWriterTest, TheScreenShotIsTheWholeSurface) {
  testing::TempFolder folder;
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  SetFillPattern(SolidFill, Blue);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  PutPixel(0, 0, Yellow);
  PutPixel(639, 479, LightRed);
  const std::string path = (folder / "screen.png").string();
  ASSERT_TRUE(WriteScreenPng(path));
  const auto image = testing::ReadPngRgb(path);
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 480);
  const std::size_t last = (640u * 480u - 1) * 3;
  EXPECT_EQ((std::vector<int>{image->rgb[0], image->rgb[1], image->rgb[2]}),
            (std::vector<int>{255, 255, 85}));
  EXPECT_EQ((std::vector<int>{image->rgb[3], image->rgb[4], image->rgb[5]}),
            (std::vector<int>{0, 0, 170}));
  EXPECT_EQ((std::vector<int>{image->rgb[last], image->rgb[last + 1], image->rgb[last + 2]}),
            (std::vector<int>{255, 85, 85}));
}

TEST(PngWriterTest, AnUnwritablePathFailsWithErrno) {
  testing::TempFolder folder;
  const std::uint8_t pixel = 0;
  errno = 0;
  EXPECT_FALSE(WritePalettePng((folder / "missing" / "a.png").string(), &pixel, 1, 1));
  EXPECT_EQ(errno, ENOENT);
}

}  // namespace
}  // namespace quarne
