#include "screen/main_screen.h"

#include <gtest/gtest.h>

#include <optional>

#include <functional>
#include <string>
#include <vector>

#include "machine/graphics.h"
#include "screen/readouts.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

using testing::CountPixels;
using testing::ExpectedFace;
using testing::OutlineShows;
using testing::PaintText;
using testing::Picture;
using testing::PixelsEqual;
using testing::ScreenImage;
using testing::ScreenShows;
using testing::Snapshot;
using testing::TextShows;

constexpr int FaceWidth = 43, FaceHeight = 21;
constexpr int ArrowWidth = 19, ArrowHeight = 18;

struct Area {
  int x1, y1, x2, y2;
};

class MainScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
  }
};

// Paints `area` and a one-pixel margin around it magenta, so that whatever is painted
// into the area afterwards shows its exact extent.
void ScribbleAround(const Area& area) {
  SetFillPattern(SolidFill, Magenta);
  Bar(area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1);
}

::testing::AssertionResult MarginStillScribbled(const Area& area) {
  return OutlineShows(area.x1 - 1, area.y1 - 1, area.x2 + 1, area.y2 + 1, Magenta);
}

struct LabelPiece {
  int x, y;
  std::string text;
  int colour;
};

// A 43 x 21 face at (face_x, face_y) with its label pieces drawn over it.
Picture ButtonPicture(int face_x, int face_y, ButtonLook look, const std::vector<LabelPiece>& pieces) {
  Picture picture = ExpectedFace(FaceWidth, FaceHeight, look);
  for (const LabelPiece& piece : pieces) {
    PaintText(picture, piece.x - face_x, piece.y - face_y, piece.text, piece.colour);
  }
  return picture;
}

// The top-bar buttons and their labels.
Picture QuitPicture(ButtonLook look) {
  if (look == ButtonLook::Raised) {
    return ButtonPicture(175, 20, look, {{181, 26, "Q", Red}, {181, 26, " uit", White}});
  }
  return ButtonPicture(175, 20, look, {{180, 26, "Q", Red}, {190, 26, "uit", White}});
}
Picture StartPicture(ButtonLook look, int label_y) {
  return ButtonPicture(255, 20, look, {{258, label_y, "S", Red}, {266, label_y, "tart", White}});
}
Picture StopPicture(ButtonLook look) {
  return ButtonPicture(335, 20, look,
                       {{340, 26, "S", White}, {348, 26, "t", Red}, {356, 26, "op", White}});
}
Picture ComPicture(ButtonLook look) {
  return ButtonPicture(415, 20, look, {{423, 26, "C", Red}, {423, 26, " om", White}});
}
Picture ResetPicture(ButtonLook look, int label_x) {
  return ButtonPicture(495, 20, look, {{label_x, 26, "R", Red}, {label_x, 26, " eset", White}});
}

// ---------------------------------------------------------------- the saved faces

struct FaceCase {
  std::string name;
  const SavedImage MainScreenImages::*image;
  ButtonLook look;
  int near_edge;
};

TEST_F(MainScreen, ButtonFacesPaintBackWithTheirEdgesAndCornerPixels) {
  const FaceCase cases[] = {
      {"RaisedButtonFace", &MainScreenImages::RaisedButtonFace, ButtonLook::Raised, White},
      {"PressedButtonFace", &MainScreenImages::PressedButtonFace, ButtonLook::Pressed, Black},
  };
  const Area home{100, 200, 100 + FaceWidth - 1, 200 + FaceHeight - 1};
  for (const FaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScribbleAround(home);
    PutImage(home.x1, home.y1, Images().*c.image);
    EXPECT_TRUE(ScreenShows(home.x1, home.y1, ExpectedFace(FaceWidth, FaceHeight, c.look)));
    EXPECT_TRUE(MarginStillScribbled(home));
    EXPECT_EQ(GetPixel(home.x2, home.y1), c.near_edge) << "top-right corner";
    EXPECT_EQ(GetPixel(home.x1, home.y2), c.near_edge) << "bottom-left corner";
  }
}

struct ArrowCase {
  std::string name;
  const SavedImage MainScreenImages::*image;
  ButtonLook look;
  std::string glyph;
  int glyph_y;
};

TEST_F(MainScreen, ArrowFacesPaintBackWithTheirGlyphAtItsOffset) {
  const ArrowCase cases[] = {
      {"UpArrowRaised", &MainScreenImages::UpArrowRaised, ButtonLook::Raised, "▲", 5},
      {"UpArrowPressed", &MainScreenImages::UpArrowPressed, ButtonLook::Pressed, "▲", 5},
      {"DownArrowRaised", &MainScreenImages::DownArrowRaised, ButtonLook::Raised, "▼", 5},
      {"DownArrowPressed", &MainScreenImages::DownArrowPressed, ButtonLook::Pressed, "▼", 6},
  };
  const Area home{300, 200, 300 + ArrowWidth - 1, 200 + ArrowHeight - 1};
  for (const ArrowCase& c : cases) {
    SCOPED_TRACE(c.name);
    Picture expected = ExpectedFace(ArrowWidth, ArrowHeight, c.look);
    PaintText(expected, 5, c.glyph_y, c.glyph, Black);
    ScribbleAround(home);
    PutImage(home.x1, home.y1, Images().*c.image);
    EXPECT_TRUE(ScreenShows(home.x1, home.y1, expected));
    EXPECT_TRUE(MarginStillScribbled(home));
  }
}

struct PanelCase {
  std::string name;
  const SavedImage MainScreenImages::*image;
  Area area;
  int colour;
};

TEST_F(MainScreen, PanelImagesAreTheirAreasAndPaintBackExactlyOverThem) {
  const PanelCase cases[] = {
      {"DistributionPanelImage", &MainScreenImages::DistributionPanelImage, {320, 110, 575, 215}, Black},
      {"ReadoutValuePatch", &MainScreenImages::ReadoutValuePatch, {420, 245, 465, 275}, LightGrey},
      {"EchoCountPatch", &MainScreenImages::EchoCountPatch, {480, 321, 548, 345}, LightGrey},
      {"TracePanelImage", &MainScreenImages::TracePanelImage, {30, 100, 285, 356}, Black},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Area& a = c.area;
    EXPECT_EQ(ScreenImage(a.x1, a.y1, a.x2, a.y2), Images().*c.image) << "the area at start-up";
    ScribbleAround(a);
    PutImage(a.x1, a.y1, Images().*c.image);
    EXPECT_TRUE(PixelsEqual(a.x1, a.y1, a.x2, a.y2, c.colour));
    EXPECT_TRUE(MarginStillScribbled(a));
  }
}

// ---------------------------------------------------------------- the screen map

struct FrameCase {
  std::string name;
  Area outer, inner;
};

TEST_F(MainScreen, EveryFrameIsTwoWhiteRectangles) {
  const FrameCase frames[] = {
      {"TopBar", {28, 4, 610, 59}, {29, 5, 609, 58}},
      {"StatusBand", {28, 63, 610, 92}, {29, 64, 609, 91}},
      {"MainPanelArea", {28, 98, 610, 358}, {29, 99, 609, 357}},
      {"DistributionPanel", {319, 109, 577, 216}, {318, 108, 576, 217}},
      {"ReadoutPanel", {319, 239, 577, 346}, {318, 238, 576, 347}},
      {"ChartPanel", {28, 368, 610, 472}, {29, 369, 609, 471}},
  };
  for (const FrameCase& f : frames) {
    SCOPED_TRACE(f.name);
    EXPECT_TRUE(OutlineShows(f.outer.x1, f.outer.y1, f.outer.x2, f.outer.y2, White));
    EXPECT_TRUE(OutlineShows(f.inner.x1, f.inner.y1, f.inner.x2, f.inner.y2, White));
  }
}

struct AreaCase {
  std::string name;
  Area area;
  int colour;
};

TEST_F(MainScreen, RegionsHaveTheirLookAroundTheWidgets) {
  const AreaCase areas[] = {
      {"background above", {0, 0, 639, 3}, Blue},
      {"background left", {0, 0, 27, 479}, Blue},
      {"background right", {611, 0, 639, 479}, Blue},
      {"background below", {0, 473, 639, 479}, Blue},
      {"gap top bar / status band", {28, 60, 610, 62}, Blue},
      {"gap status band / panels", {28, 93, 610, 97}, Blue},
      {"gap panels / chart", {28, 359, 610, 367}, Blue},
      {"top bar above the buttons", {30, 6, 608, 19}, Blue},
      {"top bar below the buttons", {30, 41, 608, 57}, Blue},
      {"top bar between Quit and Start", {218, 20, 254, 40}, Blue},
      {"top bar right of Reset", {538, 20, 608, 40}, Blue},
      {"StatusBand", {30, 65, 608, 90}, LightGrey},
      {"TracePanel", {30, 100, 285, 356}, Black},
      {"main panel between trace and panels", {286, 100, 317, 356}, Cyan},
      {"main panel above the distribution", {318, 100, 577, 107}, Cyan},
      {"main panel between the panels", {318, 218, 577, 237}, Cyan},
      {"main panel below the readouts", {318, 348, 577, 356}, Cyan},
      {"main panel right of the panels", {578, 100, 608, 356}, Cyan},
      {"DistributionPanel", {320, 110, 575, 215}, Black},
      {"ReadoutPanel above the widgets", {320, 240, 549, 267}, LightGrey},
      {"ReadoutPanel left of the threshold", {320, 268, 499, 289}, LightGrey},
      {"ReadoutPanel below the RAW box", {320, 301, 499, 345}, LightGrey},
      {"ReadoutPanel below the value box", {500, 320, 549, 345}, LightGrey},
      {"ReadoutPanel right of the gauge", {569, 240, 575, 345}, LightGrey},
      {"ChartPanel above the axis", {33, 370, 608, 454}, LightGrey},
      {"ChartPanel below the labels", {30, 466, 608, 470}, LightGrey},
  };
  for (const AreaCase& c : areas) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(PixelsEqual(c.area.x1, c.area.y1, c.area.x2, c.area.y2, c.colour));
  }
}

TEST_F(MainScreen, TitleIsWhiteOnTheTopBar) {
  EXPECT_TRUE(TextShows(50, 25, "QUARNE v 5.1", White, Blue));
}

TEST_F(MainScreen, TopBarButtonsAtStartUpAreRaisedWithTheInitialStartLabel) {
  EXPECT_TRUE(ScreenShows(175, 20, QuitPicture(ButtonLook::Raised))) << "Quit";
  EXPECT_TRUE(ScreenShows(255, 20, StartPicture(ButtonLook::Raised, 27))) << "Start";
  EXPECT_TRUE(ScreenShows(335, 20, StopPicture(ButtonLook::Raised))) << "Stop";
  EXPECT_TRUE(ScreenShows(415, 20, ComPicture(ButtonLook::Raised))) << "Com";
  EXPECT_TRUE(ScreenShows(495, 20, ResetPicture(ButtonLook::Raised, 497))) << "Reset";
}

TEST_F(MainScreen, HourAxisHasTwentyFourSegmentsLabelsAndTheUnit) {
  for (int hour = 0; hour < 24; ++hour) {
    const int x = 35 + 23 * hour;
    SCOPED_TRACE("hour " + std::to_string(hour));
    EXPECT_TRUE(PixelsEqual(x, 455, x + 18, 455, White));
    EXPECT_EQ(GetPixel(x - 1, 455), LightGrey);
    EXPECT_EQ(GetPixel(x + 19, 455), LightGrey);
    const std::string label = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10)};
    EXPECT_TRUE(TextShows(x + 2, 458, label, Blue, LightGrey));
  }
  EXPECT_TRUE(PixelsEqual(564, 455, 582, 455, White)) << "the last segment, hour 23";
  EXPECT_EQ(CountPixels(30, 455, 608, 455, White), 24 * 19);
  EXPECT_TRUE(TextShows(585, 458, "(h)", Blue, LightGrey));
}

TEST_F(MainScreen, SixBlueTickMarksStandLeftOfTheAxis) {
  for (int y = 405; y <= 455; y += 10) {
    EXPECT_TRUE(PixelsEqual(30, y, 32, y, Blue)) << y;
    EXPECT_EQ(GetPixel(33, y), LightGrey) << y;
  }
  EXPECT_EQ(CountPixels(30, 370, 34, 470, Blue), 6 * 3);
}

TEST_F(MainScreen, RawBoxIsAWhiteSquareWithABlackOutlineAndItsLabel) {
  EXPECT_TRUE(PixelsEqual(326, 291, 334, 299, White));
  EXPECT_TRUE(OutlineShows(325, 290, 335, 300, Black));
  EXPECT_TRUE(TextShows(345, 292, "RAW", Black, LightGrey));
}

TEST_F(MainScreen, ThresholdWidgetHasTheValueBoxTheArrowsAndAnEmptyGauge) {
  EXPECT_TRUE(OutlineShows(500, 268, 548, 319, DarkGrey));
  EXPECT_TRUE(PixelsEqual(501, 269, 547, 318, White));
  EXPECT_TRUE(OutlineShows(550, 268, 568, 319, Black));
  EXPECT_TRUE(PixelsEqual(551, 269, 567, 318, White));
  EXPECT_EQ(ScreenImage(550, 250, 568, 267), Images().UpArrowRaised);
  EXPECT_EQ(ScreenImage(550, 320, 568, 337), Images().DownArrowRaised);
}

TEST_F(MainScreen, ThresholdWidgetPaintsTheArrowFacesItIsGiven) {
  DrawThresholdWidget(Images().UpArrowPressed, Images().DownArrowPressed);
  EXPECT_EQ(ScreenImage(550, 250, 568, 267), Images().UpArrowPressed);
  EXPECT_EQ(ScreenImage(550, 320, 568, 337), Images().DownArrowPressed);
}

TEST_F(MainScreen, MatchesTheGoldenScreen) {
  EXPECT_SCREEN_MATCHES_GOLDEN(testing::GoldenPath("screen", "main_screen"));
}

TEST(MainScreenFill, FillScreenBlueCoversTheClearedScreen) {
  testing::FreshHeadlessMachine();
  FillScreenBlue();
  EXPECT_EQ(testing::CountScreenPixels(Blue), ScreenWidth * ScreenHeight);
}

// ---------------------------------------------------------------- the buttons

struct StartStopCase {
  std::string name;
  StartStopLook look;
  ButtonLook start_face, stop_face;
  int start_label_y;
};

TEST_F(MainScreen, StartStopPairLooks) {
  const StartStopCase cases[] = {
      {"running", StartStopLook::Running, ButtonLook::Pressed, ButtonLook::Raised, 27},
      {"stopped", StartStopLook::Stopped, ButtonLook::Raised, ButtonLook::Pressed, 26},
      {"initial", StartStopLook::Initial, ButtonLook::Raised, ButtonLook::Raised, 27},
  };
  for (const StartStopCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawStartStopPair(c.look);
    EXPECT_TRUE(ScreenShows(255, 20, StartPicture(c.start_face, c.start_label_y))) << "Start";
    EXPECT_TRUE(ScreenShows(335, 20, StopPicture(c.stop_face))) << "Stop";
  }
}

int TopmostRowWith(int colour, int x1, int x2, int y1, int y2) {
  for (int y = y1; y <= y2; ++y) {
    if (CountPixels(x1, y, x2, y, colour) > 0) return y;
  }
  return -1;
}

TEST_F(MainScreen, StartLabelSitsOnePixelLowerInTheInitialLookThanInTheStoppedOne) {
  DrawStartStopPair(StartStopLook::Stopped);
  const int stopped_start = TopmostRowWith(Red, 256, 296, 21, 39);
  const int stopped_stop = TopmostRowWith(Red, 336, 376, 21, 39);
  DrawStartStopPair(StartStopLook::Initial);
  EXPECT_EQ(TopmostRowWith(Red, 256, 296, 21, 39), stopped_start + 1);
  EXPECT_EQ(TopmostRowWith(Red, 336, 376, 21, 39), stopped_stop) << "the Stop label never moves";
}

TEST_F(MainScreen, QuitButtonLooks) {
  DrawQuitButton(ButtonLook::Pressed);
  EXPECT_TRUE(ScreenShows(175, 20, QuitPicture(ButtonLook::Pressed)));
  DrawQuitButton(ButtonLook::Raised);
  EXPECT_TRUE(ScreenShows(175, 20, QuitPicture(ButtonLook::Raised)));
}

// The label rows, inside the face's edges.
int LeftmostColumnWith(int colour, int x1, int x2) {
  for (int x = x1; x <= x2; ++x) {
    if (CountPixels(x, 26, x, 33, colour) > 0) return x;
  }
  return -1;
}

TEST_F(MainScreen, PressedQuitLabelHasATwoPixelGapBeforeUit) {
  DrawQuitButton(ButtonLook::Pressed);
  EXPECT_EQ(CountPixels(188, 21, 216, 39, Red), 0) << "the Q's cell ends at x 187";
  EXPECT_TRUE(PixelsEqual(188, 26, 189, 33, LightGrey));
  EXPECT_EQ(LeftmostColumnWith(White, 176, 216), 190);

  DrawQuitButton(ButtonLook::Raised);
  EXPECT_EQ(LeftmostColumnWith(White, 176, 216), 189) << "the raised label's cells adjoin";
}

TEST_F(MainScreen, ComAndResetButtonsPaintTheFaceTheyAreGiven) {
  DrawComButton(Images().PressedButtonFace);
  EXPECT_TRUE(ScreenShows(415, 20, ComPicture(ButtonLook::Pressed)));
  DrawResetButton(Images().PressedButtonFace, 497);
  EXPECT_TRUE(ScreenShows(495, 20, ResetPicture(ButtonLook::Pressed, 497)));
  DrawResetButton(Images().RaisedButtonFace, 498);
  EXPECT_TRUE(ScreenShows(495, 20, ResetPicture(ButtonLook::Raised, 498)));
}

TEST_F(MainScreen, PortButtonRowShowsComWithARedDigit) {
  FillTraceArea();
  DrawPortButtonRow();
  const int xs[] = {230, 280, 330, 380};
  for (int n = 1; n <= 4; ++n) {
    const int x = xs[n - 1];
    SCOPED_TRACE("COM" + std::to_string(n));
    EXPECT_TRUE(ScreenShows(x, 250,
                            ButtonPicture(x, 250, ButtonLook::Raised,
                                          {{x + 6, 256, "Com", White},
                                           {x + 30, 256, std::to_string(n), Red}})));
  }
  EXPECT_TRUE(PixelsEqual(273, 250, 279, 270, Cyan)) << "between the first two";
}

// ---------------------------------------------------------------- the threshold

// A threshold shown as the commands show it: after a lowering, the old gauge is
// erased first and the up arrow restored after.
void ShowThresholdStep(std::int16_t threshold, std::optional<std::int16_t> lowered_from = {}) {
  if (lowered_from) EraseThresholdGauge(*lowered_from);
  ShowThreshold(threshold);
  if (lowered_from) RestoreUpArrowAfterLowering(*lowered_from);
}

struct ThresholdStep {
  std::int16_t threshold;
  std::optional<std::int16_t> lowered_from;
};

struct ThresholdCase {
  std::string name;
  std::vector<ThresholdStep> steps;
  int top_blue_row;
  int row_268;  // the gauge column's top border
  std::string value;
};

TEST_F(MainScreen, ShowThresholdFillsTheGaugeAndWritesTheValue) {
  const ThresholdCase cases[] = {
      {"0 paints one row", {{0, {}}}, 318, Black, "0"},
      {"10", {{10, {}}}, 298, Black, "10"},
      {"25 paints up to the border", {{25, {}}}, 268, Blue, "25"},
      {"lowered 10 to 9", {{10, {}}, {9, 10}}, 300, Black, "9"},
      {"lowered 24 to 23", {{24, {}}, {23, 24}}, 272, White, "23"},
      {"lowered 25 to 24", {{25, {}}, {24, 25}}, 270, White, "24"},
      {"lowered 1 to 0", {{1, {}}, {0, 1}}, 318, Black, "0"},
  };
  for (const ThresholdCase& c : cases) {
    SCOPED_TRACE(c.name);
    DrawReadoutPanels();
    for (const ThresholdStep& step : c.steps) ShowThresholdStep(step.threshold, step.lowered_from);

    EXPECT_TRUE(PixelsEqual(551, c.top_blue_row, 567, 318, Blue));
    if (c.top_blue_row > 269) {
      EXPECT_TRUE(PixelsEqual(551, 269, 567, c.top_blue_row - 1, White));
    }
    EXPECT_TRUE(PixelsEqual(551, 268, 567, 268, c.row_268));
    EXPECT_TRUE(PixelsEqual(550, 268, 550, 319, Black)) << "the column's sides stay";
    EXPECT_TRUE(PixelsEqual(568, 268, 568, 319, Black)) << "the column's sides stay";
    EXPECT_EQ(ScreenImage(550, 250, 568, 267), Images().UpArrowRaised) << "the up arrow is whole";

    Picture value_box(36, 16, White);
    PaintText(value_box, 518 - 505, 295 - 290, c.value, Blue);
    EXPECT_TRUE(ScreenShows(505, 290, value_box));
  }
}

// ---------------------------------------------------------------- panels and lines

TEST_F(MainScreen, FillTraceAreaPaintsTheWholeMainPanelAreaCyan) {
  FillTraceArea();
  EXPECT_TRUE(PixelsEqual(30, 100, 608, 356, Cyan));
  EXPECT_TRUE(OutlineShows(29, 99, 609, 357, White));
}

TEST_F(MainScreen, FrameTracePanelDrawsItsTwoRectangles) {
  FrameTracePanel();
  EXPECT_TRUE(OutlineShows(28, 98, 287, 358, White));
  EXPECT_TRUE(OutlineShows(29, 98, 286, 357, White));
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black));
  EXPECT_TRUE(PixelsEqual(288, 100, 317, 356, Cyan));
}

TEST_F(MainScreen, ClearStatusLineEmptiesOnlyTheMessageArea) {
  const StationState state;
  DrawStatusLabel(state.settings);
  SetColor(Black);
  OutTextXY(110, 75, "Acquisition in Progress...");
  PutPixel(300, 86, Red);  // in the band, below the message area
  ClearStatusLine();
  EXPECT_TRUE(PixelsEqual(110, 65, 608, 85, LightGrey));
  EXPECT_EQ(GetPixel(300, 86), Red);
  EXPECT_TRUE(TextShows(34, 75, "STATUS :", Black, LightGrey));
}

TEST_F(MainScreen, DrawReadoutPanelsRestoresBothPanelsAsBuilt) {
  const SavedImage as_built = ScreenImage(318, 108, 577, 347);
  StationState state;
  state.block.FluxText = "131";
  state.block.Dispersion = 17;
  DrawReadoutValues(state.settings, state.block);
  ShowThreshold(25);
  PutPixel(400, 150, Yellow);
  FillTraceArea();  // as the calibration screen does
  DrawReadoutPanels();
  EXPECT_EQ(ScreenImage(318, 108, 577, 347), as_built);
}

TEST_F(MainScreen, RedrawMainPanelsAtHourZero) {
  StationState state;
  state.settings.Language = "GB";
  state.settings.Threshold = 12;
  state.hour.EchoCount = 321;
  DrawEchoCountReadout(state.settings, state.hour);
  state.hour.EchoCount = 0;
  RedrawMainPanels(state.settings);

  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Cyan)) << "the trace panel waits for the next block";
  EXPECT_TRUE(OutlineShows(28, 98, 287, 358, White));
  EXPECT_TRUE(OutlineShows(29, 98, 286, 357, White));
  EXPECT_TRUE(PixelsEqual(320, 110, 575, 215, Black));
  EXPECT_TRUE(TextShows(325, 330, "Detected Echoe(s) : ", Black, LightGrey, 4)) << "the label alone";
  EXPECT_TRUE(PixelsEqual(551, 294, 567, 318, Blue));
  EXPECT_TRUE(PixelsEqual(551, 269, 567, 293, White));
  EXPECT_EQ(GetColor(), Blue);
}

// ---------------------------------------------------------------- labels

struct LabelCase {
  std::string name;
  void (*draw)(const RunSettings&);
  const char* language;
  int x, y;
  std::string text;
};

TEST_F(MainScreen, LabelsAreBlackInTheirLanguageAndPlace) {
  const LabelCase cases[] = {
      {"status FR", DrawStatusLabel, "FR", 34, 75, "ETAT  :"},
      {"status GB", DrawStatusLabel, "GB", 34, 75, "STATUS :"},
      {"status unset", DrawStatusLabel, "}", 34, 75, "STATUS :"},
      {"threshold FR", DrawThresholdLabel, "FR", 506, 280, "Seuil"},
      {"threshold GB", DrawThresholdLabel, "GB", 503, 280, "Tresh."},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    BuildMainScreen();
    const int width = static_cast<int>(c.text.size()) * 8;
    Picture expected = Snapshot(c.x, c.y, width, 8);
    StationState state;
    state.settings.Language = c.language;
    SetColor(Yellow);
    c.draw(state.settings);
    PaintText(expected, 0, 0, c.text, Black);
    EXPECT_TRUE(ScreenShows(c.x, c.y, expected));
    EXPECT_EQ(GetColor(), Black);
  }
}

// ---------------------------------------------------------------- current colour

struct ColourCase {
  std::string name;
  std::function<void()> operation;
  int colour_after;  // -1: the colour in force before
};

TEST_F(MainScreen, EachOperationLeavesItsColourCurrent) {
  const StationState state;
  const auto& img = Images();
  const ColourCase cases[] = {
      {"BuildMainScreen", [] { BuildMainScreen(); }, White},
      {"FillScreenBlue", [] { FillScreenBlue(); }, -1},
      {"FillTraceArea", [] { FillTraceArea(); }, Cyan},
      {"DrawMainFrame",
       [&] { DrawMainFrame(img.RaisedButtonFace, img.UpArrowRaised, img.DownArrowRaised); }, White},
      {"DrawStartStopPair running", [] { DrawStartStopPair(StartStopLook::Running); }, White},
      {"DrawStartStopPair stopped", [] { DrawStartStopPair(StartStopLook::Stopped); }, White},
      {"DrawStartStopPair initial", [] { DrawStartStopPair(StartStopLook::Initial); }, White},
      {"DrawComButton", [&] { DrawComButton(img.PressedButtonFace); }, White},
      {"DrawResetButton", [&] { DrawResetButton(img.PressedButtonFace, 498); }, White},
      {"DrawQuitButton raised", [] { DrawQuitButton(ButtonLook::Raised); }, White},
      {"DrawQuitButton pressed", [] { DrawQuitButton(ButtonLook::Pressed); }, White},
      {"DrawPortButtonRow", [] { DrawPortButtonRow(); }, White},
      {"DrawThresholdWidget", [&] { DrawThresholdWidget(img.UpArrowRaised, img.DownArrowRaised); }, Black},
      {"ShowThreshold", [] { ShowThreshold(7); }, Blue},
      {"ShowThreshold lowered from 25", [] { ShowThresholdStep(24, 25); }, Blue},
      {"FrameTracePanel", [] { FrameTracePanel(); }, White},
      {"ClearStatusLine", [] { ClearStatusLine(); }, LightGrey},
      {"DrawReadoutPanels", [] { DrawReadoutPanels(); }, White},
      {"RedrawMainPanels", [&] { RedrawMainPanels(state.settings); }, Blue},
      {"DrawStatusLabel", [&] { DrawStatusLabel(state.settings); }, Black},
      {"DrawThresholdLabel", [&] { DrawThresholdLabel(state.settings); }, Black},
  };
  for (const ColourCase& c : cases) {
    SetColor(Magenta);
    c.operation();
    EXPECT_EQ(GetColor(), c.colour_after < 0 ? Magenta : c.colour_after) << c.name;
  }
}

}  // namespace
}  // namespace quarne
