#pragma once
// The readout panel's texts: Flux and Dispersion with their values, the echo count,
// the signal-lost warning.

#include "station/block_figures.h"
#include "station/hour_state.h"
#include "station/run_settings.h"

namespace quarne {

// In black: "Flux       : " at (325, 250) and "Dispersion : " / "Scattering : " at (325, 265).
void DrawReadoutLabels(const RunSettings& settings);
// The labels above with FluxText and Dispersion after them, over ReadoutValuePatch.
void DrawReadoutValues(const RunSettings& settings, const BlockFigures& block);
// EchoCountPatch at (480, 321), then in black at (325, 330) the echo label and EchoCount.
void DrawEchoCountReadout(const RunSettings& settings, const HourState& hour);
// The echo label alone, in black, at (325, 330).
void DrawEchoLabel(const RunSettings& settings);

// "Signal lost" in the readout panel (light red) and the trace panel (white), then
// the alert beep; light green current.
void DrawSignalLostWarning(const RunSettings& settings);

}  // namespace quarne
