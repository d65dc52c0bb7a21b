/*
 * Checks the golden picture helpers themselves, with pictures written to a temporary folder. The
 * screen drawn by a test is both the source of the golden and what is compared with it.
 * QUARNE_UPDATE_GOLDEN switches between comparing and writing, so the fixture takes it out of the
 * environment for each test and puts it back.
 */
#include "support/golden_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/graphics.h"
#include "machine/png_writer.h"
#include "support/test_support.h"

namespace quarne {
namespace {

// The comparison itself, whatever QUARNE_UPDATE_GOLDEN says for the run.
class GoldenImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string, since changing the environment may invalidate the pointer from getenv.
    if (const char* value = std::getenv("QUARNE_UPDATE_GOLDEN")) saved_ = value;
    unsetenv("QUARNE_UPDATE_GOLDEN");
    int driver = 0, mode = 0;
    InitGraph(driver, mode, " ");
  }
  void TearDown() override {
    if (saved_) setenv("QUARNE_UPDATE_GOLDEN", saved_->c_str(), 1);
  }

  testing::TempFolder folder_;
  std::optional<std::string> saved_;
};

TEST_F(GoldenImageTest, AMismatchNamesTheFirstPixelAndWritesTheActualPicture) {
  const std::string golden = (folder_ / "scene.png").string();
  ASSERT_TRUE(WriteScreenPng(golden));
  EXPECT_TRUE(testing::ScreenMatchesGolden(golden));
  // Both pixels are painted after the golden was written and matched; (5, 7) comes first in row
  // order.
  PutPixel(5, 7, Red);
  PutPixel(9, 9, Red);
  const ::testing::AssertionResult result = testing::ScreenMatchesGolden(golden);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("2 pixels differ"), std::string::npos)
      << result.message();
  EXPECT_NE(std::string(result.message()).find("(5, 7)"), std::string::npos) << result.message();
  EXPECT_TRUE(std::filesystem::exists(folder_ / "scene-ACTUAL.png"));
}

TEST_F(GoldenImageTest, UpdatingWritesTheGolden) {
  // The test does not create the subfolder, so updating has to.
  const std::string golden = (folder_ / "golden" / "new.png").string();
  setenv("QUARNE_UPDATE_GOLDEN", "1", 1);
  PutPixel(1, 1, Yellow);
  EXPECT_TRUE(testing::ScreenMatchesGolden(golden));
  unsetenv("QUARNE_UPDATE_GOLDEN");
  EXPECT_TRUE(testing::ScreenMatchesGolden(golden));
}

TEST_F(GoldenImageTest, AMissingGoldenFails) {
  EXPECT_FALSE(testing::ScreenMatchesGolden((folder_ / "none.png").string()));
}

TEST_F(GoldenImageTest, PixelsEqualNamesTheFirstOdd) {
  SetFillPattern(SolidFill, Cyan);
  Bar(10, 10, 20, 20);
  PutPixel(15, 12, Black);
  // The corners are given in reverse and cover rows 13 to 20, just below the odd pixel.
  EXPECT_TRUE(testing::PixelsEqual(20, 20, 10, 13, Cyan));
  const ::testing::AssertionResult result = testing::PixelsEqual(10, 10, 20, 20, Cyan);
  EXPECT_FALSE(result);
  EXPECT_NE(std::string(result.message()).find("(15, 12)"), std::string::npos)
      << result.message();
}

}  // namespace
}  // namespace quarne
