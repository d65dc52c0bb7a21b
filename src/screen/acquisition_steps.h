#pragma once
// The screen's part of each step acquisition takes between two samples.
//
// Colours: a screen function sets each colour it draws with itself and never relies
// on the one it finds, except the trace: a sample is plotted in the colour current,
// red while calibrating and light green while acquiring. So a screen step taken
// between two samples leaves the trace's colour current when it returns (each
// declaration's comment names the colour it leaves), and control never sets one.

#include <cstdint>
#include <span>

#include "screen/main_screen.h"
#include "station/block_figures.h"
#include "station/chart_state.h"
#include "station/hour_state.h"
#include "station/raw_recording_state.h"
#include "station/run_settings.h"

namespace quarne {

// The labels, "acquisition in progress" and the recording indicator with its box, as
// acquisition starts.  // light green
void DrawAcquisitionStarted(const RunSettings& settings, const RawRecordingState& raw);
// The block's distribution panel, on an echo its count and the hour's bar, and the
// readouts.  // light green
void DrawBlockOnMainScreen(const RunSettings& settings, const ChartState& chart, const HourState& hour,
                           const BlockFigures& block, std::span<const std::uint16_t> value_counts, int flux,
                           int midrange, bool echo);

// Stop pressed: the pair shown stopped under a hidden pointer.  // white
void DrawPausedButtons();
// Start pressed in a pause: the pair shown running under a hidden pointer.  // light green
void DrawResumedButtons();
// Reset pressed: the pointer hidden, the reset button pressed, the pair stopped.  // white
void DrawResetPressed();
// An arrow pressed under a hidden pointer, and raised again with the pointer shown.
void PressThresholdArrow(ThresholdArrow arrow);  // colour unchanged
void RaiseThresholdArrow(ThresholdArrow arrow);  // light green
// A switch of RAW recording: the pointer hidden, the status line and the box emptied
// before the message; at its end the pointer shown again.
void BeginRecordingSwitch();  // black
void EndRecordingSwitch();    // light green

}  // namespace quarne
