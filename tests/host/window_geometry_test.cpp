/*
 * Checks how a 640 by 480 surface is placed in a window or on a screen: the start-up scale, the
 * centred placement, and the mapping between window points and surface pixels. The placement from
 * PlaceSurface feeds both mapping directions, so the mapping tests also depend on its offsets and
 * scale being right.
 */
#include "host/window_geometry.h"

#include <gtest/gtest.h>

namespace quarne {
namespace {

TEST(DefaultWindowScale, IsTheLargestWholeFactorThatFitsUpToThree) {
  struct Case {
    int width, height, scale;
  };
  // Both sides must fit: 1919 x 1440 misses three times 640 by one pixel and gets 2. 3840 x 2160
  // would hold a factor of 4 but stops at 3, and 320 x 200 still gets 1.
  for (const Case& c : {Case{1280, 1024, 2}, Case{1920, 1080, 2}, Case{1919, 1440, 2}, Case{1920, 1440, 3},
                        Case{3840, 2160, 3}, Case{1024, 768, 1}, Case{800, 600, 1}, Case{640, 480, 1},
                        Case{320, 200, 1}, Case{1280, 959, 1}}) {
    EXPECT_EQ(DefaultWindowScale(c.width, c.height), c.scale) << c.width << " x " << c.height;
  }
}

TEST(PlaceSurface, CentresTheLargestWholeScaleWithBars) {
  struct Case {
    int width, height, left, top, scale;
  };
  // Each offset is half of what the scaled surface leaves over: (1920 - 1280) / 2 = 320. An odd
  // remainder is cut, so 639 / 2 gives 319. A window smaller than the surface gets negative
  // offsets, (600 - 640) / 2 = -20.
  for (const Case& c : {Case{1280, 960, 0, 0, 2}, Case{640, 480, 0, 0, 1}, Case{1920, 1080, 320, 60, 2},
                        Case{1300, 1000, 10, 20, 2}, Case{1279, 960, 319, 240, 1}, Case{600, 400, -20, -40, 1}}) {
    const SurfacePlacement placement = PlaceSurface(c.width, c.height);
    EXPECT_EQ(placement.left, c.left) << c.width << " x " << c.height;
    EXPECT_EQ(placement.top, c.top) << c.width << " x " << c.height;
    EXPECT_EQ(placement.scale, c.scale) << c.width << " x " << c.height;
  }
}

TEST(SurfacePointAt, MapsEachScaledSquareToItsPixelAtScaleTwo) {
  const SurfacePlacement placement = PlaceSurface(1280, 960);
  struct Case {
    int window_x, window_y, x, y;
  };
  // The Quit region's first pixel inside (176, 21) and the one left of it (175, 21).
  for (const Case& c : {Case{350, 42, 175, 21}, Case{351, 43, 175, 21}, Case{352, 42, 176, 21},
                        Case{353, 43, 176, 21}, Case{0, 0, 0, 0}, Case{1279, 959, 639, 479}}) {
    const SurfacePoint point = SurfacePointAt(placement, c.window_x, c.window_y);
    EXPECT_EQ(point.x, c.x) << c.window_x << ", " << c.window_y;
    EXPECT_EQ(point.y, c.y) << c.window_x << ", " << c.window_y;
  }
}

TEST(SurfacePointAt, ClampsPointsOverTheBarsToTheNearestEdge) {
  const SurfacePlacement placement = PlaceSurface(1920, 1080);  // bars: 320 left and right, 60 up and down
  struct Case {
    int window_x, window_y, x, y;
  };
  // The offset comes off before the division, and the clamp follows: x 322 gives (322 - 320) / 2 =
  // 1, while y 500 gives (500 - 60) / 2 = 220.
  for (const Case& c : {Case{0, 0, 0, 0}, Case{319, 59, 0, 0}, Case{320, 60, 0, 0}, Case{321, 61, 0, 0},
                        Case{322, 62, 1, 1}, Case{1599, 1019, 639, 479}, Case{1600, 1020, 639, 479},
                        Case{1919, 1079, 639, 479}, Case{-5, 500, 0, 220}}) {
    const SurfacePoint point = SurfacePointAt(placement, c.window_x, c.window_y);
    EXPECT_EQ(point.x, c.x) << c.window_x << ", " << c.window_y;
    EXPECT_EQ(point.y, c.y) << c.window_x << ", " << c.window_y;
  }
}

TEST(OutputPointAt, PlacesThePointerWhereItMapsBackToTheSamePixel) {
  for (const auto& [width, height] : {std::pair{640, 480}, std::pair{1280, 960}, std::pair{1920, 1080},
                                      std::pair{2000, 1500}}) {
    const SurfacePlacement placement = PlaceSurface(width, height);
    for (const auto& [x, y] : {std::pair{320, 300}, std::pair{0, 0}, std::pair{639, 479}}) {
      // Only the round trip is fixed, not which point of the scaled square is chosen.
      const SurfacePoint output = OutputPointAt(placement, x, y);
      const SurfacePoint back = SurfacePointAt(placement, output.x, output.y);
      EXPECT_EQ(back.x, x) << width << " x " << height;
      EXPECT_EQ(back.y, y) << width << " x " << height;
    }
  }
}

}  // namespace
}  // namespace quarne
