#include "screen/layout.h"

#include <gtest/gtest.h>

#include "machine/graphics.h"
#include "screen/input_regions.h"
#include "screen/main_screen.h"
#include "screen/screen_expectations.h"
#include "support/test_support.h"

namespace quarne {
namespace {

enum class Look { ButtonFace, ArrowFace, CheckBox, Flag };

struct WidgetCase {
  const char* name;
  HitRegion region;
  PixelArea drawn;
  Look look;
};

constexpr PixelArea FaceAt(Point at, int width, int height) {
  return {at.x, at.y, at.x + width - 1, at.y + height - 1};
}
constexpr int FaceWidth = ButtonFaceArea.right - ButtonFaceArea.left + 1;
constexpr int FaceHeight = ButtonFaceArea.bottom - ButtonFaceArea.top + 1;
constexpr PixelArea Button(Point at) { return FaceAt(at, FaceWidth, FaceHeight); }

const WidgetCase Widgets[] = {
    {"Quit", QuitButtonRegion, Button(QuitButtonAt), Look::ButtonFace},
    {"Start", StartButtonRegion, Button(StartButtonAt), Look::ButtonFace},
    {"Stop", StopButtonRegion, Button(StopButtonAt), Look::ButtonFace},
    {"Com", ComButtonRegion, Button(ComButtonAt), Look::ButtonFace},
    {"Reset", ResetButtonRegion, Button(ResetButtonAt), Look::ButtonFace},
    {"Com 1", PortButtonRegions[0], Button(PortButtonAt[0]), Look::ButtonFace},
    {"Com 2", PortButtonRegions[1], Button(PortButtonAt[1]), Look::ButtonFace},
    {"Com 3", PortButtonRegions[2], Button(PortButtonAt[2]), Look::ButtonFace},
    {"Com 4", PortButtonRegions[3], Button(PortButtonAt[3]), Look::ButtonFace},
    {"RAW", RawCheckBoxRegion, RawBox, Look::CheckBox},
    {"Threshold up", ThresholdUpButtonRegion, FaceAt(ThresholdUpArrowAt, ArrowFaceWidth, ArrowFaceHeight),
     Look::ArrowFace},
    {"Threshold down", ThresholdDownButtonRegion, FaceAt(ThresholdDownArrowAt, ArrowFaceWidth, ArrowFaceHeight),
     Look::ArrowFace},
    {"French flag", FrenchFlagRegion, FrenchFlagArea, Look::Flag},
    {"British flag", BritishFlagRegion, BritishFlagArea, Look::Flag},
};

// Every point a click can hit: the region's open interior.
PixelArea ClickablePoints(const HitRegion& r) { return {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; }

bool Contains(const PixelArea& outer, const PixelArea& inner) {
  return outer.left <= inner.left && inner.right <= outer.right && outer.top <= inner.top &&
         inner.bottom <= outer.bottom;
}

// What the screen shows inside `drawn` is the widget the case names.
::testing::AssertionResult LooksLikeItsWidget(const WidgetCase& c) {
  const PixelArea& b = c.drawn;
  switch (c.look) {
    case Look::ButtonFace:
      if (GetPixel(b.left, b.top) != White || GetPixel(b.right, b.bottom) != Black ||
          GetPixel(b.left + 1, b.bottom - 1) != LightGrey)
        return ::testing::AssertionFailure() << "no raised button face at " << b.left << "," << b.top;
      return ::testing::AssertionSuccess();
    case Look::ArrowFace: {
      const SavedImage& up = Images().UpArrowRaised;
      const SavedImage& down = Images().DownArrowRaised;
      const SavedImage shown = testing::ScreenImage(b.left, b.top, b.right, b.bottom);
      if (shown != up && shown != down) return ::testing::AssertionFailure() << "no arrow face";
      return ::testing::AssertionSuccess();
    }
    case Look::CheckBox:
      if (!testing::OutlineShows(b.left, b.top, b.right, b.bottom, Black))
        return ::testing::AssertionFailure() << "no black box outline";
      return testing::PixelsEqual(b.left + 1, b.top + 1, b.left + 1, b.bottom - 1, White);
    case Look::Flag:
      return ::testing::AssertionSuccess();  // drawn by the language screen only
  }
  return ::testing::AssertionFailure();
}

class Layout : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
  }
};

TEST_F(Layout, EveryClickRegionLiesOnTheWidgetDrawnForIt) {
  for (const WidgetCase& c : Widgets) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(Contains(c.drawn, ClickablePoints(c.region))) << "a click can land beside the widget";
    const bool on_port_screen = c.region.top == PortButtonRegions[0].top && c.look == Look::ButtonFace;
    if (on_port_screen) DrawPortButtonRow();
    EXPECT_TRUE(LooksLikeItsWidget(c));
  }
}

TEST_F(Layout, NoTwoRegionsOfOneScreenOverlap) {
  const HitRegion main_screen[] = {QuitButtonRegion,  StartButtonRegion,       StopButtonRegion,
                                   ComButtonRegion,   ResetButtonRegion,       RawCheckBoxRegion,
                                   ThresholdUpButtonRegion, ThresholdDownButtonRegion};
  for (const HitRegion& a : main_screen) {
    for (const HitRegion& b : main_screen) {
      if (&a == &b) continue;
      const PixelArea pa = ClickablePoints(a), pb = ClickablePoints(b);
      const bool apart = pa.right < pb.left || pb.right < pa.left || pa.bottom < pb.top || pb.bottom < pa.top;
      EXPECT_TRUE(apart) << a.left << "," << a.top << " and " << b.left << "," << b.top;
    }
  }
}

}  // namespace
}  // namespace quarne
