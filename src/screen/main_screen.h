#pragma once
// The station's one graphics screen: its frame, bands, panels, buttons and the ten
// saved images that restore buttons, arrows and panels. The comment of each
// operation names the colour it leaves current.

#include <cstdint>
#include <span>
#include <vector>

#include "station/run_settings.h"

namespace quarne {

using SavedImage = std::vector<std::uint8_t>;

struct MainScreenImages {
  SavedImage RaisedButtonFace, PressedButtonFace;
  SavedImage UpArrowRaised, UpArrowPressed, DownArrowRaised, DownArrowPressed;
  SavedImage DistributionPanelImage, ReadoutValuePatch, EchoCountPatch, TracePanelImage;
};
// The images captured by BuildMainScreen; empty before it ran.
const MainScreenImages& Images();

enum class ButtonLook { Raised, Pressed };
enum class StartStopLook { Running, Stopped, Initial };

void BuildMainScreen();   // white
void FillScreenBlue();    // colour unchanged
void FillTraceArea();     // cyan
void DrawMainFrame(std::span<const std::uint8_t> raised_face, std::span<const std::uint8_t> up_arrow,
                   std::span<const std::uint8_t> down_arrow);  // white
void DrawStartStopPair(StartStopLook look);                   // white
void DrawComButton(std::span<const std::uint8_t> face);        // white
void DrawResetButton(std::span<const std::uint8_t> face, int label_x);  // white
void DrawQuitButton(ButtonLook look);                          // white
void DrawPortButtonRow();                                      // white
void DrawThresholdWidget(std::span<const std::uint8_t> up_arrow,
                         std::span<const std::uint8_t> down_arrow);  // black
// The gauge and value of `threshold`.
void ShowThreshold(std::int16_t threshold);  // blue
// A lowering from `lowered_from`: its gauge rows repainted white, one row past its top.
void EraseThresholdGauge(std::int16_t lowered_from);  // white
// Coming down from 25 the erase reaches the lowest rows of the up arrow: repainted.
void RestoreUpArrowAfterLowering(std::int16_t lowered_from);  // colour unchanged
enum class ThresholdArrow { Up, Down };
void DrawThresholdArrow(ThresholdArrow arrow, ButtonLook look);  // colour unchanged
void FrameTracePanel();    // white
void ClearStatusLine();    // light grey
void DrawReadoutPanels();  // white
void RedrawMainPanels(const RunSettings& settings);  // blue

// Vertical lines x = x_first..x_last, each from y_top to y_bottom, in the current
// colour: how every filled area other than a flood-filled one is painted.
void VerticalLines(int x_first, int x_last, int y_top, int y_bottom);

// Labels several screens draw, each in black: "ETAT  :" / "STATUS :" at (34, 75),
// "Seuil" at (506, 280) / "Tresh." at (503, 280).
void DrawStatusLabel(const RunSettings& settings);
void DrawThresholdLabel(const RunSettings& settings);

}  // namespace quarne
