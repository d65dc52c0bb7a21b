#include "screen/main_screen.h"

#include <charconv>
#include <new>
#include <string_view>

#include "machine/graphics.h"
#include "machine/runtime_error.h"
#include "screen/layout.h"
#include "screen/main_screen_texts.h"
#include "station/day_counts.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

namespace texts = main_screen_texts;

constexpr int ArrowFaceTop = 100;
constexpr int UpArrowBuildX = 10, DownArrowBuildX = 40;
constexpr int ArrowGlyphOffset = 5;
constexpr int UpArrowLowestRow = ThresholdUpArrowAt.y + ArrowFaceHeight - 1;

MainScreenImages images;

SavedImage Capture(const PixelArea& box, std::string_view name) {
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

void PaintArea(int colour, const PixelArea& box) {
  SetColor(colour);
  VerticalLines(box.left, box.right, box.top, box.bottom);
}

void OutlineBox(int colour, const PixelArea& box) {
  SetColor(colour);
  Rectangle(box.left, box.top, box.right, box.bottom);
}

// An outline in `colour`, then a flood fill in the same colour from `seed` inside it.
void FloodFilledBox(int colour, const PixelArea& box, int seed_x, int seed_y) {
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
void DrawButtonFace(const PixelArea& box, ButtonLook look) {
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
  const PixelArea face{x, ArrowFaceTop, x + ArrowFaceWidth - 1, ArrowFaceTop + ArrowFaceHeight - 1};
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
  for (int hour = 0; hour < HoursPerDay; ++hour) {
    const int x = ChartFirstSlotX + hour * ChartSlotPitch;
    Bar(x, ChartBarBase, x + ChartBarWidth - 1, ChartBarBase);
    const char label[2] = {static_cast<char>('0' + hour / 10), static_cast<char>('0' + hour % 10)};
    DrawText(Blue, x + 2, ChartHourLabelY, std::string_view(label, 2));
  }
  DrawText(Blue, ChartFirstSlotX + HoursPerDay * ChartSlotPitch - 2, ChartHourLabelY, texts::HourUnit);
}

// In the current colour.
void DrawAxisTicks() {
  for (int y = ChartTickFirstY; y <= ChartTickLastY; y += ChartTickStep) Line(ChartTickLeft, y, ChartTickRight, y);
}

void DrawRawBox() {
  PaintArea(White, RawBox);
  OutlineBox(Black, RawBox);
  DrawText(Black, RawLabelAt.x, RawLabelAt.y, texts::RawLabel);
}

// The gauge of a threshold lowered from `lowered_from` reaches one row above its own top.
int ErasedTopIndex(std::int16_t lowered_from) { return 2 * lowered_from + 2; }

// Rows 318 - i for i = 0..top_index, in the current colour.
void GaugeRows(int top_index) {
  for (int i = 0; i <= top_index; ++i) Line(GaugeLeft, GaugeBottomRow - i, GaugeRight, GaugeBottomRow - i);
}

void DrawQuitFace(std::span<const std::uint8_t> face, ButtonLook look) {
  PutImage(QuitButtonAt.x, QuitButtonAt.y, face);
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
  DrawResetButton(images.RaisedButtonFace, ResetLabelX);
  DrawComButton(images.RaisedButtonFace);
  DrawText(White, TitleAt.x, TitleAt.y, texts::Title);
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

  PutImage(StartButtonAt.x, StartButtonAt.y, start_face);
  DrawText(Red, 258, start_label_y, texts::StartHotkey);
  DrawText(White, 266, start_label_y, texts::StartRest);

  PutImage(StopButtonAt.x, StopButtonAt.y, stop_face);
  DrawText(White, 340, TopBarLabelY, texts::StopFirst);
  DrawText(Red, 348, TopBarLabelY, texts::StopHotkey);
  DrawText(White, 356, TopBarLabelY, texts::StopRest);
}

void DrawComButton(std::span<const std::uint8_t> face) {
  PutImage(ComButtonAt.x, ComButtonAt.y, face);
  DrawText(Red, 423, TopBarLabelY, texts::ComHotkey);
  DrawText(White, 423, TopBarLabelY, texts::ComRest);
}

void DrawResetButton(std::span<const std::uint8_t> face, int label_x) {
  PutImage(ResetButtonAt.x, ResetButtonAt.y, face);
  DrawText(Red, label_x, TopBarLabelY, texts::ResetHotkey);
  DrawText(White, label_x, TopBarLabelY, texts::ResetRest);
}

void DrawQuitButton(ButtonLook look) {
  DrawQuitFace(look == ButtonLook::Raised ? images.RaisedButtonFace : images.PressedButtonFace, look);
}

void DrawPortButtonRow() {
  for (int n = 0; n < 4; ++n) {
    const Point at = PortButtonAt[n];
    PutImage(at.x, at.y, images.RaisedButtonFace);
    DrawText(White, at.x + PortLabelInset, at.y + PortLabelInset, texts::PortWord);
    DrawText(Red, at.x + PortLabelInset, at.y + PortLabelInset, texts::PortDigits[n]);
  }
  SetColor(White);
}

void DrawThresholdWidget(std::span<const std::uint8_t> up_arrow,
                         std::span<const std::uint8_t> down_arrow) {
  FloodFilledBox(White, ThresholdValueBox, 540, 300);
  OutlineBox(DarkGrey, ThresholdValueBox);
  PutImage(ThresholdUpArrowAt.x, ThresholdUpArrowAt.y, up_arrow);
  PutImage(ThresholdDownArrowAt.x, ThresholdDownArrowAt.y, down_arrow);
  FloodFilledBox(White, ThresholdGaugeColumn, 552, 300);
  OutlineBox(Black, ThresholdGaugeColumn);
}

void ShowThreshold(std::int16_t threshold) {
  SetColor(Blue);
  GaugeRows(2 * threshold);
  PaintArea(White, ThresholdValueInterior);
  char digits[8];
  DrawText(Blue, ThresholdValueAt.x, ThresholdValueAt.y, DecimalText(threshold, digits));
}

void EraseThresholdGauge(std::int16_t lowered_from) {
  SetColor(White);
  GaugeRows(ErasedTopIndex(lowered_from));
}

void RestoreUpArrowAfterLowering(std::int16_t lowered_from) {
  if (GaugeBottomRow - ErasedTopIndex(lowered_from) <= UpArrowLowestRow) {
    PutImage(ThresholdUpArrowAt.x, ThresholdUpArrowAt.y, images.UpArrowRaised);
  }
}

void DrawThresholdArrow(ThresholdArrow arrow, ButtonLook look) {
  const bool pressed = look == ButtonLook::Pressed;
  if (arrow == ThresholdArrow::Up) {
    PutImage(ThresholdUpArrowAt.x, ThresholdUpArrowAt.y, pressed ? images.UpArrowPressed : images.UpArrowRaised);
  } else {
    PutImage(ThresholdDownArrowAt.x, ThresholdDownArrowAt.y,
             pressed ? images.DownArrowPressed : images.DownArrowRaised);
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

void RedrawMainPanels(const RunSettings& settings) {
  FillTraceArea();
  DrawReadoutPanels();
  FrameTracePanel();
  PutImage(EchoCountPatchArea.left, EchoCountPatchArea.top, images.EchoCountPatch);
  DrawEchoLabel(settings);
  DrawThresholdLabel(settings);
  ShowThreshold(settings.Threshold);
}

void DrawStatusLabel(const RunSettings& settings) {
  DrawText(Black, StatusLabelAt.x, StatusLabelAt.y, InLanguage(settings, texts::StatusLabel));
}

void DrawThresholdLabel(const RunSettings& settings) {
  const int x = IsFrench(settings) ? ThresholdLabelFrenchX : ThresholdLabelEnglishX;
  DrawText(Black, x, ThresholdLabelY, InLanguage(settings, texts::ThresholdLabel));
}

}  // namespace quarne
