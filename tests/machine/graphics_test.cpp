/*
 * Drives the drawing calls on the 640 by 480 surface and reads the result back pixel by pixel, so
 * that exact shapes, clipping at the edges and untouched surroundings are all checked. The screen,
 * the line colour and the fill pattern are shared state, which the fixture resets before each
 * test. Later tests cover what the surface reports about itself, its generation count and the box
 * of changed pixels, and the last holds a whole scene against a stored picture.
 */
#include "machine/graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <functional>
#include <optional>
#include <ostream>
#include <vector>

#include "machine/font8x8.h"
#include "support/golden_image.h"

namespace quarne {

// Stays outside the unnamed namespace: GoogleTest looks for it by argument-dependent lookup, in
// the namespace of SurfaceArea.
void PrintTo(const SurfaceArea& area, std::ostream* out) {
  *out << "(" << area.left << ", " << area.top << ")-(" << area.right << ", " << area.bottom << ")";
}

namespace {

using quarne::testing::CountPixels;
using quarne::testing::CountScreenPixels;
using quarne::testing::PixelsEqual;

class GraphicsTest : public ::testing::Test {
 protected:
  // Starts each test with a black screen and white for both lines and fills. InitGraph takes
  // driver and mode by reference, hence the two variables.
  void SetUp() override {
    int driver = 0, mode = 0;
    InitGraph(driver, mode, " ");
    ClearDevice();
    SetColor(White);
    SetFillPattern(SolidFill, White);
  }

  // Leaves `colour` as the fill colour, so a test that fills afterwards has to set its own.
  static void Paint(int colour) {
    SetFillPattern(SolidFill, colour);
    Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  }

  // The pixels of the screen that are not `background`, as (x, y) pairs in row order.
  static std::vector<std::pair<int, int>> PaintedPixels(int background = Black) {
    std::vector<std::pair<int, int>> painted;
    // Rows outside and columns inside give the order in which the line cases list their pixels;
    // the vectors are compared element by element.
    for (int y = 0; y < ScreenHeight; ++y) {
      for (int x = 0; x < ScreenWidth; ++x) {
        if (GetPixel(x, y) != background) painted.emplace_back(x, y);
      }
    }
    return painted;
  }
};

TEST_F(GraphicsTest, InitGraphFindsTheVgaModeAndClearsTheScreen) {
  // A pixel is set first, so that the count below shows InitGraph clearing the screen itself.
  PutPixel(3, 3, Red);
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_TRUE(GraphicsActive());
  EXPECT_EQ(driver, 9);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(CountScreenPixels(Black), ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, ClearDeviceMakesEveryPixelBlack) {
  Paint(LightCyan);
  ClearDevice();
  EXPECT_EQ(CountScreenPixels(Black), ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, ColourIsKeptUntilTheNextSetColor) {
  SetColor(LightGreen);
  EXPECT_EQ(GetColor(), LightGreen);
  Line(0, 0, 3, 0);
  Rectangle(10, 10, 12, 12);
  OutTextXY(20, 20, "A");
  EXPECT_TRUE(PixelsEqual(0, 0, 3, 0, LightGreen));
  EXPECT_EQ(GetPixel(10, 12), LightGreen);
  // A glyph sets only some pixels of its cell, so the test asks for more than none.
  EXPECT_GT(CountPixels(20, 20, 27, 27, LightGreen), 0);
}

struct LineCase {
  int x1, y1, x2, y2;
  std::vector<std::pair<int, int>> pixels;  // in row order
};

TEST_F(GraphicsTest, LinesPaintExactlyTheirPixelsBothEndsIncluded) {
  // Several lines appear with their ends swapped and must give the same pixels. At slope 1/3, x 1
  // lies at 0.33 and stays in row 0, while x 2 lies at 0.67 and goes to row 1; thirds never fall
  // halfway, so rounding is never in doubt.
  const std::vector<LineCase> cases = {
      {5, 7, 5, 7, {{5, 7}}},
      {2, 4, 6, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
      {6, 4, 2, 4, {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 4}}},
      {3, 1, 3, 4, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {3, 4, 3, 1, {{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
      {10, 10, 13, 13, {{10, 10}, {11, 11}, {12, 12}, {13, 13}}},
      {13, 10, 10, 13, {{13, 10}, {12, 11}, {11, 12}, {10, 13}}},
      // Slope 1/3: the pixels nearest the ideal line, whichever end comes first.
      {0, 0, 6, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {6, 2, 0, 0, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}, {6, 2}}},
      {0, 6, 2, 0, {{2, 0}, {2, 1}, {1, 2}, {1, 3}, {1, 4}, {0, 5}, {0, 6}}},
  };
  for (const LineCase& c : cases) {
    ClearDevice();
    Line(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(PaintedPixels(), c.pixels)
        << "Line(" << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2 << ")";
  }
}

TEST_F(GraphicsTest, AVerticalRunOfLinesPaintsAnArea) {
  SetColor(Blue);
  // x runs over 256 columns, and each line covers 257 rows with both ends included.
  for (int x = 100; x <= 355; ++x) Line(x, 50, x, 306);
  EXPECT_TRUE(PixelsEqual(100, 50, 355, 306, Blue));
  EXPECT_EQ(CountScreenPixels(Blue), 256 * 257);
}

TEST_F(GraphicsTest, AClippedSlopedLineKeepsTheOnScreenPixelsOfTheWholeLine) {
  // From (-60, -20) to (660, 200): y = x / 3 on screen, rounded to the nearest pixel.
  Line(-60, -20, 660, 220);
  const auto painted = PaintedPixels();
  // The line is flatter than 45 degrees, so it has one pixel in each of the 640 columns.
  ASSERT_EQ(painted.size(), static_cast<std::size_t>(ScreenWidth));
  // (x + 1) / 3 in whole numbers is x / 3 rounded to the nearest: 1 gives 0, 2 gives 1, 639 gives
  // 213.
  for (const auto& [x, y] : painted) EXPECT_EQ(y, (x + 1) / 3) << "at x " << x;
}

TEST_F(GraphicsTest, LinesWithFarAwayEndsAreClippedQuickly) {
  // The ends are 4294967295 apart, more than an int holds, so their distance needs a wider type,
  // and walking the line from its end would take billions of steps.
  Line(INT_MIN, 5, INT_MAX, 5);
  EXPECT_TRUE(PixelsEqual(0, 5, ScreenWidth - 1, 5, White));
  Line(7, INT_MIN, 7, INT_MAX);
  EXPECT_TRUE(PixelsEqual(7, 0, 7, ScreenHeight - 1, White));
  ClearDevice();
  Line(-1000000000, -1000000000, 1000000000, 1000000000);
  // The diagonal runs through (0, 0) and leaves at the bottom, one pixel for each of the 480 rows.
  EXPECT_EQ(CountScreenPixels(White), ScreenHeight);
  EXPECT_TRUE(PixelsEqual(479, 479, 479, 479, White));
  ClearDevice();
  // These three lie wholly left of, right of and above the screen, the nearest ends only one pixel
  // outside.
  Line(-50, -10, -1, 600);
  Line(700, 0, 640, 479);
  Line(0, -1, 639, -300);
  EXPECT_EQ(CountScreenPixels(White), 0);
}

TEST_F(GraphicsTest, RectangleIsAnOutlineWithItsCornersInAnyOrder) {
  Rectangle(30, 20, 10, 40);
  for (const auto& [x, y] : {std::pair{10, 20}, {30, 20}, {10, 40}, {30, 40}}) {
    EXPECT_EQ(GetPixel(x, y), White) << x << ", " << y;
  }
  EXPECT_TRUE(PixelsEqual(10, 20, 30, 20, White));
  EXPECT_TRUE(PixelsEqual(10, 40, 30, 40, White));
  EXPECT_TRUE(PixelsEqual(10, 20, 10, 40, White));
  EXPECT_TRUE(PixelsEqual(30, 20, 30, 40, White));
  EXPECT_TRUE(PixelsEqual(11, 21, 29, 39, Black));
  // The two rows have 21 pixels each with the corners, which leaves 19 for each of the two
  // columns.
  EXPECT_EQ(CountScreenPixels(White), 2 * 21 + 2 * 19);
}

TEST_F(GraphicsTest, BarFillsInTheFillColourWithoutOutline) {
  SetColor(Yellow);
  SetFillPattern(SolidFill, Magenta);
  // The corners are given bottom right first. Both ends count, so the square is 21 by 21.
  Bar(40, 30, 20, 10);
  EXPECT_TRUE(PixelsEqual(20, 10, 40, 30, Magenta));
  EXPECT_EQ(CountScreenPixels(Magenta), 21 * 21);
  EXPECT_EQ(CountScreenPixels(Yellow), 0);
}

TEST_F(GraphicsTest, BarOfOneRowPaintsOneSegment) {
  SetFillPattern(SolidFill, Cyan);
  Bar(5, 9, 15, 9);
  EXPECT_TRUE(PixelsEqual(5, 9, 15, 9, Cyan));
  EXPECT_EQ(CountScreenPixels(Cyan), 11);
}

TEST_F(GraphicsTest, FillPatternReadsBackWithItsColour) {
  SetFillPattern(SolidFill, Brown);
  FillPattern pattern{};
  // Starts at a value that is no colour, so a call that wrote nothing would show.
  int colour = -1;
  GetFillPattern(pattern, colour);
  EXPECT_EQ(pattern.rows, SolidFill.rows);
  EXPECT_EQ(colour, Brown);
}

// The chart's bar: front face 100..120 x 400..450, depth 20, top drawn.
class Bar3DTest : public GraphicsTest {
 protected:
  // Rise is three quarters of Depth, 20 * 3 / 4 = 15, and must change with it.
  static constexpr int Left = 100, Right = 120, Top = 400, Bottom = 450, Depth = 20, Rise = 15;

  void Draw(bool top) {
    SetColor(White);
    SetFillPattern(SolidFill, LightRed);
    Bar3D(Left, Top, Right, Bottom, Depth, top);
  }
};

TEST_F(Bar3DTest, FrontFaceIsFilledAndOutlined) {
  Draw(true);
  // The outline is drawn in the line colour on the edge of the face, so the fill shows only one
  // pixel further in.
  EXPECT_TRUE(PixelsEqual(Left + 1, Top + 1, Right - 1, Bottom - 1, LightRed));
  EXPECT_TRUE(PixelsEqual(Left, Top, Right, Top, White));
  EXPECT_TRUE(PixelsEqual(Left, Bottom, Right, Bottom, White));
  EXPECT_TRUE(PixelsEqual(Left, Top, Left, Bottom, White));
  EXPECT_TRUE(PixelsEqual(Right, Top, Right, Bottom, White));
}

TEST_F(Bar3DTest, BackEdgesAreDepthToTheRightAndThreeQuartersOfItUp) {
  // The back edge runs from (140, 385) to (140, 435).
  Draw(true);
  // The right face's back edge and its two slants.
  EXPECT_TRUE(PixelsEqual(Right + Depth, Top - Rise, Right + Depth, Bottom - Rise, White));
  EXPECT_EQ(GetPixel(Right + Depth, Bottom - Rise + 1), Black);
  EXPECT_EQ(GetPixel(Right + Depth + 1, Top - Rise), Black);
  // The slants climb three pixels for every four to the right, so four across and three up is a
  // point exactly on the line.
  EXPECT_EQ(GetPixel(Right + 4, Bottom - 3), White);
  EXPECT_EQ(GetPixel(Right + 4, Top - 3), White);
  // The top face's back edge and its left slant.
  EXPECT_TRUE(PixelsEqual(Left + Depth, Top - Rise, Right + Depth, Top - Rise, White));
  EXPECT_EQ(GetPixel(Left + 4, Top - 3), White);
  // The depth faces are outlined only.
  EXPECT_TRUE(PixelsEqual(Right + 8, Top + 5, Right + 12, Bottom - 20, Black));
  // Inside the outline, columns 101 to 119 and rows 401 to 449 remain.
  EXPECT_EQ(CountScreenPixels(LightRed), 19 * 49);
}

TEST_F(Bar3DTest, TheChartBarWhoseTopIsAt400ReachesY385) {
  Draw(true);
  int highest = ScreenHeight;
  // The scan goes upwards and overwrites `highest` at each row with white in it, so it ends with
  // the topmost one. The starting value is below the screen and would show that nothing was drawn.
  for (int y = ScreenHeight - 1; y >= 0; --y) {
    if (CountPixels(0, y, ScreenWidth - 1, y, White) > 0) highest = y;
  }
  EXPECT_EQ(highest, 385);
}

TEST_F(Bar3DTest, WithoutTopTheTopFaceIsNotDrawn) {
  Draw(false);
  EXPECT_EQ(GetPixel(Left + 4, Top - 3), Black);
  // Stops one pixel short of (140, 385), since that corner belongs to the right face, which is
  // drawn with or without the top.
  EXPECT_EQ(CountPixels(Left, Top - Rise, Right + Depth - 1, Top - Rise, White), 0);
  EXPECT_EQ(GetPixel(Right + Depth, Top - Rise), White);
  EXPECT_EQ(GetPixel(Right + 4, Top - 3), White);
}

TEST_F(GraphicsTest, FloodFillFromTenTwentyPaintsTheWholeClearedScreen) {
  SetFillPattern(SolidFill, Blue);
  // The border colour is also the fill colour here; no pixel has it at the start, so nothing holds
  // the fill back.
  FloodFill(10, 20, Blue);
  EXPECT_EQ(CountScreenPixels(Blue), ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, FloodFillStopsAtTheBorderColour) {
  SetColor(White);
  Rectangle(50, 60, 150, 120);
  SetFillPattern(SolidFill, Green);
  FloodFill(100, 90, White);
  EXPECT_TRUE(PixelsEqual(51, 61, 149, 119, Green));
  EXPECT_EQ(CountScreenPixels(Green), 99 * 59);
  // The border keeps its colour: two rows of 101 and two columns of 59 between them.
  EXPECT_EQ(CountScreenPixels(White), 2 * 101 + 2 * 59);
}

TEST_F(GraphicsTest, FloodFillCrossesOtherColoursAndPixelsAlreadyInTheFillColour) {
  SetColor(White);
  Rectangle(0, 0, 100, 100);
  SetColor(Red);
  Line(1, 50, 99, 50);  // splits the box in red, not in the border colour
  SetColor(Yellow);
  Line(20, 10, 20, 40);
  // The fill colour is that of the dividing line. A fill that took its own colour as already
  // visited would stop at row 50 and leave the lower half black.
  SetFillPattern(SolidFill, Red);
  FloodFill(10, 10, White);
  EXPECT_TRUE(PixelsEqual(1, 1, 99, 99, Red));
}

TEST_F(GraphicsTest, FloodFillIsFourConnected) {
  // A diagonal border has gaps only at corners; the fill must not pass them.
  SetColor(White);
  // The line holds the pixels with x + y = 200, which touch only at their corners.
  Line(0, 200, 200, 0);
  SetFillPattern(SolidFill, Cyan);
  FloodFill(10, 10, White);
  EXPECT_EQ(GetPixel(0, 0), Cyan);
  EXPECT_EQ(GetPixel(199, 0), Cyan);
  EXPECT_EQ(GetPixel(200, 1), Black);
  EXPECT_EQ(GetPixel(639, 479), Black);
  // Above the diagonal, row 0 has 200 pixels and each row below it one fewer, down to 1 in row
  // 199.
  EXPECT_EQ(CountScreenPixels(Cyan), 200 * 201 / 2);
}

TEST_F(GraphicsTest, FloodFillThroughAComb) {
  // Teeth in every other column, open at the top row only: the longest queue.
  SetColor(White);
  // The teeth stand in the odd columns, 320 of them and each 479 high. Starting at the foot of
  // column 0, the fill has to climb to row 0 before it can go down the other 319 gaps.
  for (int x = 1; x < ScreenWidth; x += 2) Line(x, 1, x, ScreenHeight - 1);
  SetFillPattern(SolidFill, LightBlue);
  FloodFill(0, ScreenHeight - 1, White);
  EXPECT_EQ(CountScreenPixels(LightBlue), ScreenWidth * ScreenHeight - 320 * 479);
}

TEST_F(GraphicsTest, FloodFillFromABorderPixelOrOffScreenFillsNothing) {
  SetColor(White);
  Rectangle(10, 10, 20, 20);
  SetFillPattern(SolidFill, Red);
  // The first start lies on the outline itself, the second left of the screen, the third one row
  // below it.
  FloodFill(10, 15, White);
  FloodFill(-1, 5, White);
  FloodFill(5, ScreenHeight, White);
  EXPECT_EQ(CountScreenPixels(Red), 0);
}

TEST_F(GraphicsTest, RepeatedFloodFillsStartFresh) {
  // Hundreds of fills, past the wrap of the fill's marks, each still fills its region.
  for (int i = 0; i < 300; ++i) {
    // The colour alternates so that each fill has something to change; the last, number 299, is
    // brown.
    SetFillPattern(SolidFill, i % 2 == 0 ? Green : Brown);
    FloodFill(5, 5, White);
  }
  EXPECT_EQ(CountScreenPixels(Brown), ScreenWidth * ScreenHeight);
}

// The glyph of `code` at (x, y): set pixels in `colour`, the rest `background`.
::testing::AssertionResult GlyphAt(int x, int y, std::uint8_t code, int colour, int background) {
  for (int row = 0; row < 8; ++row) {
    for (int column = 0; column < 8; ++column) {
      // The highest bit of a row is its leftmost pixel, so column 0 tests 0x80 and column 7 tests
      // 0x01.
      const bool set = Font8x8[code][static_cast<std::size_t>(row)] & (0x80 >> column);
      const int found = GetPixel(x + column, y + row);
      if (found != (set ? colour : background)) {
        return ::testing::AssertionFailure()
               << "glyph " << int{code} << " pixel (" << column << ", " << row << ") is " << found;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(GraphicsTest, TextPaintsOnlyTheGlyphsSetPixels) {
  Paint(Yellow);
  SetColor(Blue);
  OutTextXY(100, 50, "AB");
  EXPECT_TRUE(GlyphAt(100, 50, 'A', Blue, Yellow));
  EXPECT_TRUE(GlyphAt(108, 50, 'B', Blue, Yellow));
  // The two counts add up to the whole screen, so no third colour was painted, such as a black
  // background behind the letters.
  EXPECT_EQ(CountScreenPixels(Yellow) + CountScreenPixels(Blue), ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, ComInWhiteThenSpacesAndOneInRedShowsTheWordWithARedOne) {
  Paint(Blue);
  SetColor(White);
  OutTextXY(200, 100, "Com");
  SetColor(Red);
  // Three spaces move the digit 24 pixels to the right, to x 224. They must write nothing, or they
  // would wipe out the word below.
  OutTextXY(200, 100, "   1");
  EXPECT_TRUE(GlyphAt(200, 100, 'C', White, Blue));
  EXPECT_TRUE(GlyphAt(208, 100, 'o', White, Blue));
  EXPECT_TRUE(GlyphAt(216, 100, 'm', White, Blue));
  EXPECT_TRUE(GlyphAt(224, 100, '1', Red, Blue));
}

TEST_F(GraphicsTest, Utf8TextIsDrawnInCodePage437) {
  OutTextXY(0, 0, "é►");
  EXPECT_TRUE(GlyphAt(0, 0, 0x82, White, Black));
  EXPECT_TRUE(GlyphAt(8, 0, 0x10, White, Black));
  // The text is five bytes in UTF-8 but two characters. Drawn byte by byte it would reach x 39;
  // here nothing may follow x 15.
  EXPECT_EQ(CountPixels(16, 0, 639, 7, White), 0);
  OutTextXY437(0, 20, "\x82\x10");
  EXPECT_TRUE(GlyphAt(0, 20, 0x82, White, Black));
  EXPECT_TRUE(GlyphAt(8, 20, 0x10, White, Black));
}

TEST_F(GraphicsTest, SavedImagePaintedBackRestoresThePixelsExactly) {
  // Slanted lines in all sixteen colours give the image neighbouring pixels that differ, so a
  // shifted row or column would show.
  for (int x = 0; x < 40; ++x) {
    SetColor(x % 16);
    Line(x + 10, 10, x + 30, 50);
  }
  std::vector<std::uint8_t> before(SurfacePixels(), SurfacePixels() + ScreenWidth * ScreenHeight);
  const std::size_t size = ImageSize(5, 5, 80, 60);
  // Eight bytes go before the pixels, then one byte for each: columns 5 to 80 are 76, rows 5 to 60
  // are 56, together 4264 bytes.
  EXPECT_EQ(size, 8u + 76u * 56u);
  std::vector<std::uint8_t> image(size);
  // The corners are given in reverse, yet the image starts at its top left, as PutImage at (5, 5)
  // shows.
  GetImage(80, 60, 5, 5, image);
  SetFillPattern(SolidFill, LightMagenta);
  Bar(0, 0, 100, 100);
  PutImage(5, 5, image);
  std::vector<std::uint8_t> after(SurfacePixels(), SurfacePixels() + ScreenWidth * ScreenHeight);
  // Inside the image everything is back; around it the magenta bar stays.
  for (int y = 5; y <= 60; ++y) {
    for (int x = 5; x <= 80; ++x) {
      ASSERT_EQ(after[y * ScreenWidth + x], before[y * ScreenWidth + x]) << x << ", " << y;
    }
  }
  EXPECT_TRUE(PixelsEqual(0, 61, 100, 100, LightMagenta));
}

TEST_F(GraphicsTest, SavedImagePaintedElsewhereCopiesIt) {
  SetColor(LightGreen);
  OutTextXY(10, 10, "Echo");
  // Four glyphs of eight columns and eight rows, with both corners included.
  std::vector<std::uint8_t> image(ImageSize(10, 10, 41, 17));
  GetImage(10, 10, 41, 17, image);
  PutImage(300, 200, image);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 32; ++x) {
      ASSERT_EQ(GetPixel(300 + x, 200 + y), GetPixel(10 + x, 10 + y)) << x << ", " << y;
    }
  }
  EXPECT_EQ(CountScreenPixels(LightGreen), 2 * CountPixels(10, 10, 41, 17, LightGreen));
}

TEST_F(GraphicsTest, ImagesAreClippedAndMalformedOnesPaintNothing) {
  Paint(Green);
  std::vector<std::uint8_t> image(ImageSize(0, 0, 99, 49));
  GetImage(0, 0, 99, 49, image);
  ClearDevice();
  PutImage(600, 450, image);
  EXPECT_TRUE(PixelsEqual(600, 450, 639, 479, Green));
  // The image is 100 by 50. From (600, 450) only 40 columns and 30 rows fit on the screen, and at
  // (-90, -40) only the last 10 of each.
  EXPECT_EQ(CountScreenPixels(Green), 40 * 30);
  ClearDevice();
  PutImage(-90, -40, image);
  EXPECT_EQ(CountScreenPixels(Green), 10 * 10);
  ClearDevice();
  // Adding the image's size or a row number to such a position can overflow an int, so it has to
  // be rejected or widened first.
  PutImage(INT_MIN, INT_MAX, image);
  // One byte short of the size the image states, and then too short even for the eight bytes
  // before the pixels.
  PutImage(0, 0, std::span<const std::uint8_t>(image.data(), image.size() - 1));
  PutImage(0, 0, std::span<const std::uint8_t>(image.data(), 3));
  EXPECT_EQ(CountScreenPixels(Green), 0);
}

TEST_F(GraphicsTest, GetImageOffScreenSavesBlackAndNeedsAWholeBuffer) {
  Paint(White);
  std::vector<std::uint8_t> image(ImageSize(630, 470, 649, 489));
  GetImage(630, 470, 649, 489, image);
  ClearDevice();
  PutImage(100, 100, image);
  // Only a quarter of the 20 by 20 area, its top left, was on the screen when it was saved.
  EXPECT_TRUE(PixelsEqual(100, 100, 109, 109, White));
  EXPECT_TRUE(PixelsEqual(110, 100, 119, 119, Black));
  EXPECT_TRUE(PixelsEqual(100, 110, 119, 119, Black));

  // The buffer is one byte too small and filled with a mark, so even a partial write before the
  // size check would show.
  std::vector<std::uint8_t> short_buffer(ImageSize(0, 0, 9, 9) - 1, 0xAB);
  GetImage(0, 0, 9, 9, short_buffer);
  EXPECT_TRUE(std::all_of(short_buffer.begin(), short_buffer.end(),
                          [](std::uint8_t b) { return b == 0xAB; }));
}

// Each primitive drawn across one edge: the painted pixels, and that nothing wrapped.
struct ClipCase {
  const char* name;
  std::function<void()> draw;
  int x1, y1, x2, y2;  // where every painted pixel must be
  // A negative count means that only the area is checked and that something was painted; the Bar3D
  // cases use it.
  int count;           // how many
};

TEST_F(GraphicsTest, EveryPrimitiveClipsAtEveryEdge) {
  // Static, so that the lambdas can use it without capturing it. It is filled anew for each case
  // below.
  static std::vector<std::uint8_t> image(ImageSize(0, 0, 19, 9));
  // The counts follow from what is left on screen. A rectangle cut at the right keeps two rows of
  // 10 and the 8 pixels between them on its left side, 28 in all. Two full blocks from x -12 leave
  // columns 0 to 3 of the second one, 4 * 8 = 32.
  const std::vector<ClipCase> cases = {
      {"line right", [] { Line(630, 5, 700, 5); }, 630, 5, 639, 5, 10},
      {"line left", [] { Line(-70, 5, 9, 5); }, 0, 5, 9, 5, 10},
      {"line top", [] { Line(5, -70, 5, 9); }, 5, 0, 5, 9, 10},
      {"line bottom", [] { Line(5, 470, 5, 900); }, 5, 470, 5, 479, 10},
      {"rectangle right", [] { Rectangle(630, 5, 700, 14); }, 630, 5, 639, 14, 28},
      {"rectangle bottom", [] { Rectangle(5, 470, 14, 500); }, 5, 470, 14, 479, 28},
      {"bar right", [] { Bar(630, 5, 700, 14); }, 630, 5, 639, 14, 100},
      {"bar left", [] { Bar(-70, 5, 9, 14); }, 0, 5, 9, 14, 100},
      {"bar top", [] { Bar(5, -70, 14, 9); }, 5, 0, 14, 9, 100},
      {"bar bottom", [] { Bar(5, 470, 14, 900); }, 5, 470, 14, 479, 100},
      {"bar3d right", [] { Bar3D(630, 100, 650, 120, 20, true); }, 630, 85, 639, 120, -1},
      {"bar3d top", [] { Bar3D(100, 5, 120, 20, 20, true); }, 100, 0, 140, 20, -1},
      {"full block right", [] { OutTextXY437(636, 5, "\xDB\xDB"); }, 636, 5, 639, 12, 32},
      {"full block left", [] { OutTextXY437(-12, 5, "\xDB\xDB"); }, 0, 5, 3, 12, 32},
      {"full block top", [] { OutTextXY437(5, -4, "\xDB"); }, 5, 0, 12, 3, 32},
      {"full block bottom", [] { OutTextXY437(5, 476, "\xDB"); }, 5, 476, 12, 479, 32},
      {"image right", [] { PutImage(630, 5, image); }, 630, 5, 639, 14, 100},
      {"image bottom", [] { PutImage(5, 475, image); }, 5, 475, 24, 479, 100},
      {"pixel outside",
       [] {
         PutPixel(640, 0, White);
         PutPixel(0, -1, White);
       },
       0, 0, 0, 0, 0},
  };
  for (const ClipCase& c : cases) {
    ClearDevice();
    SetFillPattern(SolidFill, White);
    // Makes a white 20 by 10 image by drawing it and reading it back, then the screen is cleared
    // so that only the case's own pixels are counted.
    Bar(0, 0, 19, 9);
    GetImage(0, 0, 19, 9, image);
    ClearDevice();
    SetColor(White);
    c.draw();
    const int painted = CountScreenPixels(White);
    const int inside = CountPixels(c.x1, c.y1, c.x2, c.y2, White);
    // A pixel that ran past the right edge into the next row would be in the whole count but not
    // in the area's.
    EXPECT_EQ(painted, inside) << c.name << ": pixels painted outside the expected area";
    if (c.count >= 0) {
      EXPECT_EQ(painted, c.count) << c.name;
    } else {
      EXPECT_GT(painted, 0) << c.name;
    }
  }
}

TEST_F(GraphicsTest, SurfaceGenerationGrowsWithEveryDrawingCall) {
  std::vector<std::uint8_t> image(ImageSize(0, 0, 1, 1));
  GetImage(0, 0, 1, 1, image);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"ClearDevice", [] { ClearDevice(); }},
      {"Line", [] { Line(0, 0, 5, 5); }},
      {"Rectangle", [] { Rectangle(0, 0, 5, 5); }},
      {"Bar", [] { Bar(0, 0, 5, 5); }},
      {"Bar3D", [] { Bar3D(10, 20, 15, 25, 4, true); }},
      {"FloodFill", [] { FloodFill(100, 100, Red); }},
      {"OutTextXY", [] { OutTextXY(0, 0, "x"); }},
      {"OutTextXY437", [] { OutTextXY437(0, 0, "x"); }},
      {"PutImage", [&image] { PutImage(3, 3, image); }},
      {"PutPixel", [] { PutPixel(1, 1, Red); }},
  };
  for (const auto& [name, call] : calls) {
    const std::uint64_t before = SurfaceGeneration();
    call();
    // Asks only for growth, since a call made of several parts may count more than once.
    EXPECT_GT(SurfaceGeneration(), before) << name;
  }
}

// A drawing call after `prepare` on a cleared screen, and the box it must report.
struct ChangedAreaCase {
  // The box is empty when the call writes nothing on the screen.
  const char* name;
  std::function<void()> prepare;
  std::function<void()> draw;
  std::optional<SurfaceArea> expected;
};

// The bounding box of the pixels that differ between two screens.
std::optional<SurfaceArea> DifferenceBox(const std::vector<std::uint8_t>& before,
                                         const std::vector<std::uint8_t>& after) {
  std::optional<SurfaceArea> box;
  for (int y = 0; y < ScreenHeight; ++y) {
    for (int x = 0; x < ScreenWidth; ++x) {
      const std::size_t i = static_cast<std::size_t>(y * ScreenWidth + x);
      // Equal pixels are skipped. The first that differs opens a box of one pixel, and later ones
      // only widen it; edges are inclusive, and two equal screens give no box.
      if (before[i] == after[i]) continue;
      if (!box) {
        box = SurfaceArea{x, y, x, y};
        continue;
      }
      box->left = std::min(box->left, x);
      box->top = std::min(box->top, y);
      box->right = std::max(box->right, x);
      box->bottom = std::max(box->bottom, y);
    }
  }
  return box;
}

std::vector<std::uint8_t> ScreenCopy() {
  // A real copy is needed, because SurfacePixels points at the pixels that the next drawing call
  // changes.
  return std::vector<std::uint8_t>(SurfacePixels(), SurfacePixels() + ScreenWidth * ScreenHeight);
}

TEST_F(GraphicsTest, EachPrimitiveReportsTheBoxOfThePixelsItWrote) {
  static std::vector<std::uint8_t> image(ImageSize(0, 0, 3, 2));
  const auto nothing = [] {};
  // The boxes come from clipped pixels, not from clipped ends. The line from (600, 470) falls one
  // row in four columns: at x 637 it is 9.25 rows down and still in row 479, at 638 it rounds into
  // row 480, so the box ends at 637. A Bar3D of depth 8 rises 6, from 20 to 14, and reaches 15 + 8
  // = 23.
  const std::vector<ChangedAreaCase> cases = {
      {"horizontal line", nothing, [] { Line(9, 4, 3, 4); }, SurfaceArea{3, 4, 9, 4}},
      {"vertical line", nothing, [] { Line(7, 12, 7, 2); }, SurfaceArea{7, 2, 7, 12}},
      {"one-pixel line", nothing, [] { Line(5, 5, 5, 5); }, SurfaceArea{5, 5, 5, 5}},
      {"sloped line, x major", nothing, [] { Line(2, 9, 12, 5); }, SurfaceArea{2, 5, 12, 9}},
      {"sloped line, y major", nothing, [] { Line(8, 3, 5, 13); }, SurfaceArea{5, 3, 8, 13}},
      {"sloped line off the left edge", nothing, [] { Line(-10, 0, 10, 20); }, SurfaceArea{0, 10, 10, 20}},
      {"sloped line off the top and bottom", nothing, [] { Line(3, -5, 6, 485); },
       SurfaceArea{3, 0, 6, 479}},
      {"sloped line leaving below the right edge", nothing, [] { Line(600, 470, 680, 490); },
       SurfaceArea{600, 470, 637, 479}},
      {"line wholly off screen", nothing, [] { Line(-20, -5, -3, -30); }, std::nullopt},
      {"rectangle", nothing, [] { Rectangle(12, 9, 4, 3); }, SurfaceArea{4, 3, 12, 9}},
      {"rectangle across the right edge", nothing, [] { Rectangle(630, 5, 700, 14); },
       SurfaceArea{630, 5, 639, 14}},
      {"bar", nothing, [] { Bar(6, 8, 2, 3); }, SurfaceArea{2, 3, 6, 8}},
      {"bar across the top-left corner", nothing, [] { Bar(-4, -4, 3, 2); }, SurfaceArea{0, 0, 3, 2}},
      {"bar off screen", nothing, [] { Bar(641, 5, 700, 9); }, std::nullopt},
      {"bar 3d with top", nothing, [] { Bar3D(10, 20, 15, 30, 8, true); }, SurfaceArea{10, 14, 23, 30}},
      {"bar 3d without top", nothing, [] { Bar3D(10, 20, 15, 30, 8, false); },
       SurfaceArea{10, 14, 23, 30}},
      {"bar 3d flat", nothing, [] { Bar3D(10, 20, 15, 30, 0, true); }, SurfaceArea{10, 20, 15, 30}},
      {"flood fill inside an outline", [] { Rectangle(3, 4, 9, 8); }, [] { FloodFill(5, 6, Yellow); },
       SurfaceArea{4, 5, 8, 7}},
      {"flood fill on its border", [] { Rectangle(3, 4, 9, 8); }, [] { FloodFill(3, 4, Yellow); },
       std::nullopt},
      // 'A' sets columns 0 to 6 of rows 0 to 6; the box is the set pixels, not the cell.
      {"one glyph", nothing, [] { OutTextXY(16, 8, "A"); }, SurfaceArea{16, 8, 22, 14}},
      {"glyphs of a word", nothing, [] { OutTextXY(16, 8, "AA"); }, SurfaceArea{16, 8, 30, 14}},
      {"a space writes nothing", nothing, [] { OutTextXY(16, 8, " "); }, std::nullopt},
      {"glyph across the left edge", nothing, [] { OutTextXY437(-3, 8, "A"); }, SurfaceArea{0, 8, 3, 14}},
      {"glyph across the bottom edge", nothing, [] { OutTextXY437(20, 476, "\xDB"); },
       SurfaceArea{20, 476, 27, 479}},
      {"image", nothing, [] { PutImage(5, 6, image); }, SurfaceArea{5, 6, 8, 8}},
      {"image across the bottom-right corner", nothing, [] { PutImage(638, 478, image); },
       SurfaceArea{638, 478, 639, 479}},
      {"image off screen", nothing, [] { PutImage(-4, 0, image); }, std::nullopt},
      {"pixel", nothing, [] { PutPixel(4, 7, White); }, SurfaceArea{4, 7, 4, 7}},
      {"pixel off screen", nothing, [] { PutPixel(-1, 7, White); }, std::nullopt},
      {"two calls grow one box", nothing,
       [] {
         // The pixel and the line do not touch; the box spans both and the unpainted space between
         // them.
         PutPixel(4, 7, White);
         Line(10, 2, 12, 2);
       },
       SurfaceArea{4, 2, 12, 7}},
  };
  for (const ChangedAreaCase& c : cases) {
    ClearDevice();
    SetColor(White);
    SetFillPattern(SolidFill, White);
    Bar(0, 0, 3, 2);
    GetImage(0, 0, 3, 2, image);
    ClearDevice();
    // The preparation draws in yellow, the border colour of the fills, and the call itself in
    // white. What it writes thus differs from what was there, and the box written equals the box
    // changed.
    SetColor(Yellow);
    c.prepare();
    SetColor(White);
    const std::vector<std::uint8_t> before = ScreenCopy();
    // Throws away the box that clearing, filling and preparing have built up. It has to come after
    // them and before the call.
    TakeChangedArea();
    c.draw();
    const std::optional<SurfaceArea> taken = TakeChangedArea();
    EXPECT_EQ(taken, c.expected) << c.name;
    // A second check against the screen itself, independent of the expected values written by
    // hand.
    EXPECT_EQ(taken, DifferenceBox(before, ScreenCopy())) << c.name << ": not the box of the pixels that changed";
    EXPECT_EQ(TakeChangedArea(), std::nullopt) << c.name << ": taking the box did not clear it";
  }
}

TEST_F(GraphicsTest, ClearingTheScreenChangesAllOfIt) {
  const SurfaceArea everything{0, 0, ScreenWidth - 1, ScreenHeight - 1};
  TakeChangedArea();
  ClearDevice();
  // The screen was black already, so the box covers what was written, not what looks different.
  EXPECT_EQ(TakeChangedArea(), everything);
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  EXPECT_EQ(TakeChangedArea(), everything);
  EXPECT_EQ(TakeChangedArea(), std::nullopt);
}

TEST_F(GraphicsTest, EachTakerOfTheChangedAreaKeepsItsOwn) {
  // The fixture's clearing has marked the whole screen for both takers, so both boxes are emptied
  // first.
  TakeChangedArea(ChangedAreaTaker::Presentation);
  TakeChangedArea(ChangedAreaTaker::ScreenCopy);
  PutPixel(10, 20, White);
  EXPECT_EQ(TakeChangedArea(), (SurfaceArea{10, 20, 10, 20})) << "the presentation's, by default";
  PutPixel(30, 5, White);
  // The copy has not taken anything since the first pixel, so its box spans both points, while the
  // presentation's holds only the second.
  EXPECT_EQ(TakeChangedArea(ChangedAreaTaker::ScreenCopy), (SurfaceArea{10, 5, 30, 20}))
      << "what the presentation took is still the copy's";
  EXPECT_EQ(TakeChangedArea(ChangedAreaTaker::Presentation), (SurfaceArea{30, 5, 30, 5}));
  EXPECT_EQ(TakeChangedArea(ChangedAreaTaker::ScreenCopy), std::nullopt);
}

TEST_F(GraphicsTest, ColoursAreTakenModuloSixteen) {
  SetColor(16 + Red);
  EXPECT_EQ(GetColor(), Red);
  PutPixel(0, 0, 255);
  // 255 modulo 16 is 15, which is White.
  EXPECT_EQ(GetPixel(0, 0), White);
  // Reading outside the surface gives black instead of touching memory beyond it.
  EXPECT_EQ(GetPixel(-1, 0), Black);
  EXPECT_EQ(GetPixel(0, ScreenHeight), Black);
}

}  // namespace
}  // namespace quarne

namespace quarne {
namespace {

// One scene of every primitive, held against a picture that was checked by eye.
TEST_F(GraphicsTest, ASceneOfEveryPrimitiveMatchesItsPicture) {
  // Paints the whole surface first, so the scene does not depend on what the fixture left.
  Paint(Blue);
  SetColor(White);
  Rectangle(10, 10, 629, 469);
  SetColor(Yellow);
  Line(20, 20, 300, 200);
  Line(20, 200, 300, 20);
  SetFillPattern(SolidFill, LightGrey);
  Bar(340, 20, 420, 60);
  SetColor(White);
  SetFillPattern(SolidFill, LightRed);
  // Two bars that differ in their last argument, so the picture holds a bar with a top face and
  // one without.
  Bar3D(460, 100, 480, 200, 20, true);
  Bar3D(520, 150, 540, 200, 20, false);
  SetColor(LightCyan);
  Rectangle(40, 260, 200, 340);
  SetFillPattern(SolidFill, Green);
  // Starts inside the light cyan rectangle just drawn and replaces the blue up to its outline.
  FloodFill(100, 300, LightCyan);
  SetColor(White);
  OutTextXY(40, 380, "Com");
  SetColor(Red);
  // The digit lands behind the white word, as the leading spaces leave its letters alone.
  OutTextXY(40, 380, "   1");
  SetColor(LightGreen);
  OutTextXY(40, 400, "Échos ► ◄ ▲ ▼ ╔═╗ αß°");
  // The comparison comes last, as it takes the screen as it stands. After an intended change of
  // the drawing, a run with QUARNE_UPDATE_GOLDEN set to 1 writes the picture anew, and it should
  // be looked at before it is kept.
  EXPECT_SCREEN_MATCHES_GOLDEN(quarne::testing::GoldenPath("machine", "primitives"));
}

}  // namespace
}  // namespace quarne
