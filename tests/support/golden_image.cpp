#include "support/golden_image.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "machine/graphics.h"
#include "machine/png_writer.h"

namespace quarne::testing {

namespace {

bool UpdatingGoldens() {
  const char* value = std::getenv("QUARNE_UPDATE_GOLDEN");
  return value != nullptr && std::string(value) == "1";
}

std::string ActualPathFor(const std::string& golden_png_path) {
  const std::filesystem::path golden(golden_png_path);
  return (golden.parent_path() / (golden.stem().string() + "-ACTUAL.png")).string();
}

bool SameRgb(const std::uint8_t* rgb, const RgbColour& expected) {
  return rgb[0] == expected.r && rgb[1] == expected.g && rgb[2] == expected.b;
}

}  // namespace

std::optional<RgbImage> ReadPngRgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage out;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return out;
}

std::string GoldenPath(const std::string& test_folder, const std::string& name) {
  return std::string(QUARNE_TEST_SOURCE_DIR) + "/" + test_folder + "/golden/" + name + ".png";
}

::testing::AssertionResult ScreenMatchesGolden(const std::string& golden_png_path) {
  if (UpdatingGoldens()) {
    std::filesystem::create_directories(std::filesystem::path(golden_png_path).parent_path());
    if (!WriteScreenPng(golden_png_path)) {
      return ::testing::AssertionFailure() << "cannot write the golden " << golden_png_path;
    }
    return ::testing::AssertionSuccess() << "golden written: " << golden_png_path;
  }
  const auto golden = ReadPngRgb(golden_png_path);
  const std::string actual_path = ActualPathFor(golden_png_path);
  if (!golden) {
    WriteScreenPng(actual_path);
    return ::testing::AssertionFailure()
           << "no readable golden " << golden_png_path << " (the screen is in " << actual_path
           << "; run with QUARNE_UPDATE_GOLDEN=1 to write the golden)";
  }
  if (golden->width != ScreenWidth || golden->height != ScreenHeight) {
    WriteScreenPng(actual_path);
    return ::testing::AssertionFailure() << "the golden is " << golden->width << " x "
                                         << golden->height << ", the screen 640 x 480";
  }
  const std::uint8_t* pixels = SurfacePixels();
  long differing = 0;
  int first_x = -1, first_y = -1;
  for (int i = 0; i < ScreenWidth * ScreenHeight; ++i) {
    if (!SameRgb(&golden->rgb[static_cast<std::size_t>(i) * 3], VgaPalette[pixels[i]])) {
      if (differing++ == 0) first_x = i % ScreenWidth, first_y = i / ScreenWidth;
    }
  }
  if (differing == 0) {
    std::filesystem::remove(actual_path);
    return ::testing::AssertionSuccess();
  }
  WriteScreenPng(actual_path);
  const std::uint8_t* expected =
      &golden->rgb[(static_cast<std::size_t>(first_y) * ScreenWidth + first_x) * 3];
  const RgbColour& actual = VgaPalette[pixels[first_y * ScreenWidth + first_x]];
  return ::testing::AssertionFailure()
         << differing << " pixels differ from " << golden_png_path << "; the first at (" << first_x
         << ", " << first_y << ") is (" << int{actual.r} << "," << int{actual.g} << ","
         << int{actual.b} << "), the golden has (" << int{expected[0]} << "," << int{expected[1]}
         << "," << int{expected[2]} << "); the screen is in " << actual_path;
}

::testing::AssertionResult PixelsEqual(int x1, int y1, int x2, int y2, int colour) {
  const int left = std::min(x1, x2), right = std::max(x1, x2);
  const int top = std::min(y1, y2), bottom = std::max(y1, y2);
  long differing = 0;
  std::ostringstream first;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int found = GetPixel(x, y);
      if (found != colour && differing++ == 0) {
        first << "(" << x << ", " << y << ") is " << found;
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixels of (" << left << ", " << top << ")-(" << right << ", " << bottom
         << ") are not " << colour << "; the first " << first.str();
}

int CountPixels(int x1, int y1, int x2, int y2, int colour) {
  int count = 0;
  for (int y = std::min(y1, y2); y <= std::max(y1, y2); ++y) {
    for (int x = std::min(x1, x2); x <= std::max(x1, x2); ++x) count += GetPixel(x, y) == colour;
  }
  return count;
}

int CountScreenPixels(int colour) {
  return static_cast<int>(std::count(SurfacePixels(), SurfacePixels() + ScreenWidth * ScreenHeight,
                                     static_cast<std::uint8_t>(colour)));
}

}  // namespace quarne::testing
