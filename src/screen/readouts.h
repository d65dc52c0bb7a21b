#pragma once
// The readout panel's texts: Flux and Dispersion with their values, the echo count,
// the signal-lost warning.

#include "station/station_state.h"

namespace quarne {

// In black: "Flux       : " at (325, 250) and "Dispersion : " / "Scattering : " at (325, 265).
void DrawReadoutLabels(const StationState& state);
// The labels above with FluxText and Dispersion after them, over ReadoutValuePatch.
void DrawReadoutValues(const StationState& state);
// EchoCountPatch at (480, 321), then in black at (325, 330) the echo label and EchoCount.
void DrawEchoCountReadout(const StationState& state);
// The echo label alone, in black, at (325, 330).
void DrawEchoLabel(const StationState& state);

// "Signal lost" in the readout panel (light red) and the trace panel (white), then
// the alert beep; light green current.
void DrawSignalLostWarning(const StationState& state);

}  // namespace quarne
