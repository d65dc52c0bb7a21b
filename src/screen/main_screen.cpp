#include "screen/main_screen.h"

#include <charconv>
#include <new>
#include <string_view>

#include "platform/graphics.h"
#include "platform/runtime_error.h"
#include "screen/main_screen_texts.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

namespace texts = main_screen_texts;

struct Box {
  int left, top, right, bottom;
};
// Every frame of the screen is two white one-pixel rectangles.
struct Frame {
  Box outer, inner;
};

constexpr Frame TopBarFrame{{28, 4, 610, 59}, {29, 5, 609, 58}};
constexpr Frame StatusBandFrame{{28, 63, 610, 92}, {29, 64, 609, 91}};
constexpr Frame MainPanelFrame{{28, 98, 610, 358}, {29, 99, 609, 357}};
constexpr Frame TracePanelFrame{{28, 98, 287, 358}, {29, 98, 286, 357}};
constexpr Frame DistributionPanelFrame{{319, 109, 577, 216}, {318, 108, 576, 217}};
constexpr Frame ReadoutPanelFrame{{319, 239, 577, 346}, {318, 238, 576, 347}};
constexpr Frame ChartPanelFrame{{28, 368, 610, 472}, {29, 369, 609, 471}};

constexpr Box StatusBandArea{30, 65, 608, 90};
constexpr Box StatusLineArea{110, 65, 608, 85};
constexpr Box MainPanelArea{30, 100, 608, 356};
constexpr Box TracePanelArea{30, 100, 285, 356};
constexpr Box DistributionPanelArea{320, 110, 575, 215};
constexpr Box ReadoutPanelArea{320, 240, 575, 345};
constexpr Box ChartPanelArea{30, 370, 608, 470};
constexpr Box ReadoutValuePatchArea{420, 245, 465, 275};
constexpr Box EchoCountPatchArea{480, 321, 548, 345};

// Both button faces are built and captured where the Start button sits.
constexpr Box ButtonFaceArea{255, 20, 297, 40};
constexpr int ArrowFaceTop = 100;
constexpr int ArrowFaceWidth = 19, ArrowFaceHeight = 18;
constexpr int UpArrowBuildX = 10, DownArrowBuildX = 40;
constexpr int ArrowGlyphOffset = 5;

constexpr int TopBarLabelY = 26;
constexpr int QuitFaceX = 175, StartFaceX = 255, StopFaceX = 335, ComFaceX = 415, ResetFaceX = 495;
constexpr int TopBarFaceY = 20;
constexpr int PortFaceXs[4] = {230, 280, 330, 380};
constexpr int PortFaceY = 250;
constexpr int LabelInset = 6;

constexpr int ThresholdUpX = 550, ThresholdUpY = 250;
constexpr int ThresholdDownX = 550, ThresholdDownY = 320;
constexpr Box ThresholdValueBox{500, 268, 548, 319};
constexpr Box ThresholdValueInterior{505, 290, 540, 305};
constexpr Box ThresholdGaugeColumn{550, 268, 568, 319};
constexpr int GaugeBottomRow = 318, GaugeLeft = 551, GaugeRight = 567;
constexpr int ThresholdValueX = 518, ThresholdValueY = 295;
constexpr int UpArrowLowestRow = ThresholdUpY + ArrowFaceHeight - 1;

constexpr Box RawBox{325, 290, 335, 300};
constexpr int RawLabelX = 345, RawLabelY = 292;

constexpr int HourCount = 24;
constexpr int FirstSegmentX = 35, SegmentPitch = 23, SegmentWidth = 19;
constexpr int SegmentY = 455, HourLabelY = 458;
constexpr int TickFirstY = 405, TickLastY = 455, TickStep = 10, TickLeft = 30, TickRight = 32;

constexpr int TitleX = 50, TitleY = 25;
constexpr int StatusLabelX = 34, StatusLabelY = 75;
constexpr int ThresholdLabelFrenchX = 506, ThresholdLabelEnglishX = 503, ThresholdLabelY = 280;

MainScreenImages images;

SavedImage Capture(const Box& box, std::string_view name) {
  SavedImage image;
  try {
    image.resize(ImageSize(box.left, box.top, box.right, box.bottom));
  } catch (const std::bad_alloc&) {
    RunTimeError(HeapOverflow, name);
  }
  GetImage(box.left, box.top, box.right, box.bottom, image);
  return image;
}

// The widget routines keep the fill pattern in force and change only its colour.
void SetFillColour(int colour) {
  FillPattern pattern{};
  int previous = 0;
  GetFillPattern(pattern, previous);
  SetFillPattern(pattern, colour);
}

void PaintArea(int colour, const Box& box) {
  SetColor(colour);
  VerticalLines(box.left, box.right, box.top, box.bottom);
}

void OutlineBox(int colour, const Box& box) {
  SetColor(colour);
  Rectangle(box.left, box.top, box.right, box.bottom);
}

// An outline in `colour`, then a flood fill in the same colour from `seed` inside it.
void FloodFilledBox(int colour, const Box& box, int seed_x, int seed_y) {
  OutlineBox(colour, box);
  SetFillColour(colour);
  FloodFill(seed_x, seed_y, colour);
}

void DrawFrame(const Frame& frame) {
  OutlineBox(White, frame.outer);
  OutlineBox(White, frame.inner);
}

void DrawText(int colour, int x, int y, std::string_view text) {
  SetColor(colour);
  OutTextXY(x, y, text);
}

// A light-grey face with its edges; the near edges (top, left) are drawn last so
// that they own the top-right and bottom-left corners.
void DrawButtonFace(const Box& box, ButtonLook look) {
  FloodFilledBox(LightGrey, box, box.left + 1, box.top + 1);
  const int near_edge = look == ButtonLook::Raised ? White : Black;
  const int far_edge = look == ButtonLook::Raised ? Black : White;
  SetColor(far_edge);
  Line(box.right, box.top, box.right, box.bottom);
  Line(box.left, box.bottom, box.right, box.bottom);
  SetColor(near_edge);
  Line(box.left, box.top, box.right, box.top);
  Line(box.left, box.top, box.left, box.bottom);
}

SavedImage BuildButtonImage(ButtonLook look, std::string_view name) {
  DrawButtonFace(ButtonFaceArea, look);
  return Capture(ButtonFaceArea, name);
}

SavedImage BuildArrowImage(int x, ButtonLook look, std::string_view glyph, int glyph_y_offset,
                           std::string_view name) {
  const Box face{x, ArrowFaceTop, x + ArrowFaceWidth - 1, ArrowFaceTop + ArrowFaceHeight - 1};
  PutImage(x, ArrowFaceTop, images.RaisedButtonFace);
  DrawButtonFace(face, look);
  DrawText(Black, x + ArrowGlyphOffset, ArrowFaceTop + glyph_y_offset, glyph);
  return Capture(face, name);
}

std::string_view DecimalText(int value, char (&buffer)[8]) {
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return {buffer, static_cast<std::size_t>(result.ptr - buffer)};
}

void DrawHourAxis() {
  SetFillColour(White);
  for (int hour = 0; hour < HourCount; ++hour) {
    const int x = FirstSegmentX + hour * SegmentPitch;
    Bar(x, SegmentY, x + SegmentWidth - 1, SegmentY);
    const char label[2] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10)};
    DrawText(Blue, x + 2, HourLabelY, std::string_view(label, 2));
  }
  DrawText(Blue, FirstSegmentX + HourCount * SegmentPitch - 2, HourLabelY, texts::HourUnit);
}

// In the current colour.
void DrawAxisTicks() {
  for (int y = TickFirstY; y <= TickLastY; y += TickStep) Line(TickLeft, y, TickRight, y);
}

void DrawRawBox() {
  PaintArea(White, RawBox);
  OutlineBox(Black, RawBox);
  DrawText(Black, RawLabelX, RawLabelY, texts::RawLabel);
}

// Rows 318 - i for i = 0..top_index, in the current colour.
void GaugeRows(int top_index) {
  for (int i = 0; i <= top_index; ++i) Line(GaugeLeft, GaugeBottomRow - i, GaugeRight, GaugeBottomRow - i);
}

void DrawQuitFace(std::span<const std::uint8_t> face, ButtonLook look) {
  PutImage(QuitFaceX, TopBarFaceY, face);
  if (look == ButtonLook::Raised) {
    DrawText(Red, 181, TopBarLabelY, texts::QuitHotkey);
    DrawText(White, 181, TopBarLabelY, texts::QuitRestRaised);
  } else {
    DrawText(Red, 180, TopBarLabelY, texts::QuitHotkey);
    DrawText(White, 190, TopBarLabelY, texts::QuitRestPressed);
  }
}

}  // namespace

const MainScreenImages& Images() { return images; }

void VerticalLines(int x_first, int x_last, int y_top, int y_bottom) {
  for (int x = x_first; x <= x_last; ++x) Line(x, y_top, x, y_bottom);
}

void BuildMainScreen() {
  ClearDevice();
  SetColor(White);
  images.RaisedButtonFace = BuildButtonImage(ButtonLook::Raised, "RaisedButtonFace");
  images.PressedButtonFace = BuildButtonImage(ButtonLook::Pressed, "PressedButtonFace");
  images.UpArrowRaised = BuildArrowImage(UpArrowBuildX, ButtonLook::Raised, texts::UpArrowGlyph,
                                         ArrowGlyphOffset, "UpArrowRaised");
  images.UpArrowPressed = BuildArrowImage(UpArrowBuildX, ButtonLook::Pressed, texts::UpArrowGlyph,
                                          ArrowGlyphOffset, "UpArrowPressed");
  images.DownArrowRaised = BuildArrowImage(DownArrowBuildX, ButtonLook::Raised, texts::DownArrowGlyph,
                                           ArrowGlyphOffset, "DownArrowRaised");
  images.DownArrowPressed = BuildArrowImage(DownArrowBuildX, ButtonLook::Pressed,
                                            texts::DownArrowGlyph, ArrowGlyphOffset + 1,
                                            "DownArrowPressed");

  ClearDevice();
  FillScreenBlue();
  PaintArea(Black, DistributionPanelArea);
  images.DistributionPanelImage = Capture(DistributionPanelArea, "DistributionPanelImage");
  PaintArea(LightGrey, ReadoutPanelArea);
  images.ReadoutValuePatch = Capture(ReadoutValuePatchArea, "ReadoutValuePatch");
  images.EchoCountPatch = Capture(EchoCountPatchArea, "EchoCountPatch");
  DrawMainFrame(images.RaisedButtonFace, images.UpArrowRaised, images.DownArrowRaised);
  PaintArea(Black, TracePanelArea);
  images.TracePanelImage = Capture(TracePanelArea, "TracePanelImage");

  DrawStartStopPair(StartStopLook::Initial);
  DrawResetButton(images.RaisedButtonFace, 497);
  DrawComButton(images.RaisedButtonFace);
  DrawText(White, TitleX, TitleY, texts::Title);
}

void FillScreenBlue() {
  SetFillColour(Blue);
  FloodFill(10, 20, Blue);
}

void FillTraceArea() { PaintArea(Cyan, MainPanelArea); }

void DrawMainFrame(std::span<const std::uint8_t> raised_face, std::span<const std::uint8_t> up_arrow,
                   std::span<const std::uint8_t> down_arrow) {
  DrawFrame(StatusBandFrame);
  FloodFilledBox(LightGrey, StatusBandArea, 31, 80);
  DrawFrame(MainPanelFrame);
  FloodFilledBox(Cyan, MainPanelArea, 40, 110);
  PaintArea(LightGrey, ChartPanelArea);
  DrawFrame(ChartPanelFrame);
  DrawHourAxis();
  DrawAxisTicks();  // in the hour labels' blue
  PaintArea(Black, DistributionPanelArea);
  DrawFrame(DistributionPanelFrame);
  PaintArea(LightGrey, ReadoutPanelArea);
  DrawFrame(ReadoutPanelFrame);
  DrawRawBox();
  DrawThresholdWidget(up_arrow, down_arrow);
  DrawFrame(TopBarFrame);
  DrawQuitFace(raised_face, ButtonLook::Raised);
}

void DrawStartStopPair(StartStopLook look) {
  const SavedImage& start_face =
      look == StartStopLook::Running ? images.PressedButtonFace : images.RaisedButtonFace;
  const SavedImage& stop_face =
      look == StartStopLook::Stopped ? images.PressedButtonFace : images.RaisedButtonFace;
  const int start_label_y = look == StartStopLook::Stopped ? 26 : 27;

  PutImage(StartFaceX, TopBarFaceY, start_face);
  DrawText(Red, 258, start_label_y, texts::StartHotkey);
  DrawText(White, 266, start_label_y, texts::StartRest);

  PutImage(StopFaceX, TopBarFaceY, stop_face);
  DrawText(White, 340, TopBarLabelY, texts::StopFirst);
  DrawText(Red, 348, TopBarLabelY, texts::StopHotkey);
  DrawText(White, 356, TopBarLabelY, texts::StopRest);
}

void DrawComButton(std::span<const std::uint8_t> face) {
  PutImage(ComFaceX, TopBarFaceY, face);
  DrawText(Red, 423, TopBarLabelY, texts::ComHotkey);
  DrawText(White, 423, TopBarLabelY, texts::ComRest);
}

void DrawResetButton(std::span<const std::uint8_t> face, int label_x) {
  PutImage(ResetFaceX, TopBarFaceY, face);
  DrawText(Red, label_x, TopBarLabelY, texts::ResetHotkey);
  DrawText(White, label_x, TopBarLabelY, texts::ResetRest);
}

void DrawQuitButton(ButtonLook look) {
  DrawQuitFace(look == ButtonLook::Raised ? images.RaisedButtonFace : images.PressedButtonFace, look);
}

void DrawPortButtonRow() {
  for (int n = 0; n < 4; ++n) {
    const int x = PortFaceXs[n];
    PutImage(x, PortFaceY, images.RaisedButtonFace);
    DrawText(White, x + LabelInset, PortFaceY + LabelInset, texts::PortWord);
    DrawText(Red, x + LabelInset, PortFaceY + LabelInset, texts::PortDigits[n]);
  }
  SetColor(White);
}

void DrawThresholdWidget(std::span<const std::uint8_t> up_arrow,
                         std::span<const std::uint8_t> down_arrow) {
  FloodFilledBox(White, ThresholdValueBox, 540, 300);
  OutlineBox(DarkGrey, ThresholdValueBox);
  PutImage(ThresholdUpX, ThresholdUpY, up_arrow);
  PutImage(ThresholdDownX, ThresholdDownY, down_arrow);
  FloodFilledBox(White, ThresholdGaugeColumn, 552, 300);
  OutlineBox(Black, ThresholdGaugeColumn);
}

void ShowThreshold(std::int16_t threshold, std::optional<std::int16_t> lowered_from) {
  const int erased_top_index = lowered_from ? 2 * *lowered_from + 2 : -1;
  if (lowered_from) {
    SetColor(White);
    GaugeRows(erased_top_index);
  }
  SetColor(Blue);
  GaugeRows(2 * threshold);
  PaintArea(White, ThresholdValueInterior);
  char digits[8];
  DrawText(Blue, ThresholdValueX, ThresholdValueY, DecimalText(threshold, digits));
  // Coming down from 25 the erase reaches the lowest rows of the up arrow.
  if (lowered_from && GaugeBottomRow - erased_top_index <= UpArrowLowestRow) {
    PutImage(ThresholdUpX, ThresholdUpY, images.UpArrowRaised);
  }
}

void FrameTracePanel() { DrawFrame(TracePanelFrame); }

void ClearStatusLine() { PaintArea(LightGrey, StatusLineArea); }

void DrawReadoutPanels() {
  PutImage(DistributionPanelArea.left, DistributionPanelArea.top, images.DistributionPanelImage);
  DrawFrame(DistributionPanelFrame);
  PaintArea(LightGrey, ReadoutPanelArea);
  DrawRawBox();
  DrawThresholdWidget(images.UpArrowRaised, images.DownArrowRaised);
  DrawFrame(ReadoutPanelFrame);
}

void RedrawMainPanels(const StationState& state) {
  FillTraceArea();
  DrawReadoutPanels();
  FrameTracePanel();
  PutImage(EchoCountPatchArea.left, EchoCountPatchArea.top, images.EchoCountPatch);
  DrawEchoLabel(state);
  DrawThresholdLabel(state);
  ShowThreshold(state.Threshold);
}

void DrawStatusLabel(const StationState& state) {
  DrawText(Black, StatusLabelX, StatusLabelY, InLanguage(state, texts::StatusLabel));
}

void DrawThresholdLabel(const StationState& state) {
  const int x = IsFrench(state) ? ThresholdLabelFrenchX : ThresholdLabelEnglishX;
  DrawText(Black, x, ThresholdLabelY, InLanguage(state, texts::ThresholdLabel));
}

}  // namespace quarne
