#pragma once
// Where every widget of the 640 x 480 screen is drawn and where a click on it is
// taken. Areas are the rasteriser's PixelArea, edges included; a hit region is the
// open rectangle the loops test with strict comparisons, one pixel inside the face it
// belongs to.

#include "machine/bitmap.h"

namespace quarne {

struct Point {
  int x, y;
};
// Every frame of the screen is two white one-pixel rectangles.
struct Frame {
  PixelArea outer, inner;
};
struct HitRegion {
  int left, right, top, bottom;  // a point hits when left < x < right and top < y < bottom
};

// Frames and the areas inside them.
constexpr Frame TopBarFrame{{28, 4, 610, 59}, {29, 5, 609, 58}};
constexpr Frame StatusBandFrame{{28, 63, 610, 92}, {29, 64, 609, 91}};
constexpr Frame MainPanelFrame{{28, 98, 610, 358}, {29, 99, 609, 357}};
constexpr Frame TracePanelFrame{{28, 98, 287, 358}, {29, 98, 286, 357}};
constexpr Frame DistributionPanelFrame{{319, 109, 577, 216}, {318, 108, 576, 217}};
constexpr Frame ReadoutPanelFrame{{319, 239, 577, 346}, {318, 238, 576, 347}};
constexpr Frame ChartPanelFrame{{28, 368, 610, 472}, {29, 369, 609, 471}};

constexpr PixelArea StatusBandArea{30, 65, 608, 90};
constexpr PixelArea StatusLineArea{110, 65, 608, 85};
constexpr PixelArea MainPanelArea{30, 100, 608, 356};
constexpr PixelArea TracePanelArea{30, 100, 285, 356};
constexpr PixelArea DistributionPanelArea{320, 110, 575, 215};
constexpr PixelArea ReadoutPanelArea{320, 240, 575, 345};
constexpr PixelArea ChartPanelArea{30, 370, 608, 470};

// The status band: its label, and the message after it.
constexpr Point StatusLabelAt{34, 75};
constexpr Point StatusMessageAt{110, 75};
constexpr Point TitleAt{50, 25};

// The top bar's buttons; every face is one saved image.
constexpr PixelArea ButtonFaceArea{255, 20, 297, 40};  // where both faces are built and captured
constexpr Point QuitButtonAt{175, 20};
constexpr Point StartButtonAt{255, 20};
constexpr Point StopButtonAt{335, 20};
constexpr Point ComButtonAt{415, 20};
constexpr Point ResetButtonAt{495, 20};
constexpr int TopBarLabelY = 26;
constexpr int ResetLabelX = 497;
// The port screen's row of "Com N" buttons.
constexpr Point PortButtonAt[4] = {{230, 250}, {280, 250}, {330, 250}, {380, 250}};
constexpr int PortLabelInset = 6;

// The signal trace: sample i of value s is drawn at TraceOrigin + (i, s).
constexpr Point TraceOrigin{30, 100};
constexpr int ReferenceLegendGap = 10, ReferenceLegendY = 225;  // right of the trace's end
constexpr Point AcquisitionMessageAt{70, 120};
constexpr Point SignalLostTraceAt{90, 120};
constexpr Point CalibrationWaitAt{100, 325};
constexpr PixelArea SamplingCountArea{449, 65, 608, 85};
constexpr Point SamplingCountAt{450, 75};
constexpr int CalibrationLegendEraseGap = 5;
constexpr PixelArea CalibrationLegendArea{0, 220, 608, 280};  // left edge: the trace's end + the gap

// The distribution panel: bars, flux line and midrange line stand on its base.
constexpr Point DistributionOrigin{320, 215};  // value v's bar is at x + v, growing up
constexpr int DistributionTop = 110;

// The readout panel.
constexpr int ReadoutX = 325;
constexpr int FluxReadoutY = 250, DispersionReadoutY = 265, EchoCountReadoutY = 330;
constexpr PixelArea ReadoutValuePatchArea{420, 245, 465, 275};
constexpr PixelArea EchoCountPatchArea{480, 321, 548, 345};
constexpr Point SignalLostReadoutAt{325, 310};

// The RAW check box and its label.
constexpr PixelArea RawBox{325, 290, 335, 300};
constexpr Point RawMarkAt{327, 292};
constexpr Point RawLabelAt{345, 292};

// The threshold widget: value box, gauge column between the two arrows.
constexpr int ArrowFaceWidth = 19, ArrowFaceHeight = 18;
constexpr Point ThresholdUpArrowAt{550, 250};
constexpr Point ThresholdDownArrowAt{550, 320};
constexpr PixelArea ThresholdValueBox{500, 268, 548, 319};
constexpr PixelArea ThresholdValueInterior{505, 290, 540, 305};
constexpr PixelArea ThresholdGaugeColumn{550, 268, 568, 319};
constexpr int GaugeBottomRow = 318, GaugeLeft = 551, GaugeRight = 567;
constexpr Point ThresholdValueAt{518, 295};
constexpr int ThresholdLabelFrenchX = 506, ThresholdLabelEnglishX = 503, ThresholdLabelY = 280;

// The hourly chart: hour h's bar stands at ChartFirstSlotX + h * ChartSlotPitch.
constexpr int ChartFirstSlotX = 35, ChartSlotPitch = 23, ChartBarWidth = 19, ChartBarDepth = 20;
constexpr int ChartBarBase = 455, ChartHighestBarTop = 400;
constexpr PixelArea ChartBarArea{35, 385, 608, 454};
constexpr int ChartTickLeft = 30, ChartTickRight = 32, ChartTickFirstY = 405, ChartTickLastY = 455,
              ChartTickStep = 10;
constexpr int ChartHourLabelY = 458;
constexpr int ChartInsideLabelY = 448;
constexpr PixelArea DateBannerBand{35, 370, 608, 385};
constexpr Point DateBannerCentre{320, 375};

// What a fresh start paints out: the status band's label and message, the date
// banner's text; its raised reset button's label stands a pixel right of the first.
constexpr PixelArea FreshStartStatusArea{31, 65, 608, 85};
constexpr PixelArea FreshStartBannerArea{35, 372, 608, 384};
constexpr int FreshStartResetLabelX = ResetLabelX + 1;

// The language screen's flags.
constexpr PixelArea FrenchFlagArea{100, 200, 175, 240};
constexpr PixelArea BritishFlagArea{400, 200, 475, 240};

// Click regions, as the loops have always tested them; the layout test holds each
// against the widget drawn for it.
constexpr HitRegion QuitButtonRegion{175, 216, 20, 40};
constexpr HitRegion StartButtonRegion{255, 297, 20, 40};
constexpr HitRegion StopButtonRegion{335, 377, 20, 40};
constexpr HitRegion ComButtonRegion{415, 457, 20, 40};
constexpr HitRegion ResetButtonRegion{495, 536, 20, 40};
constexpr HitRegion RawCheckBoxRegion{326, 336, 290, 300};
constexpr HitRegion ThresholdUpButtonRegion{551, 567, 251, 266};
constexpr HitRegion ThresholdDownButtonRegion{551, 567, 321, 336};
constexpr HitRegion PortButtonRegions[4] = {
    {230, 270, 250, 270}, {280, 320, 250, 270}, {330, 370, 250, 270}, {380, 420, 250, 270}};
constexpr HitRegion FrenchFlagRegion{99, 176, 199, 241};
constexpr HitRegion BritishFlagRegion{399, 476, 199, 241};

}  // namespace quarne
