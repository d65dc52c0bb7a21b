#pragma once
// The signal trace panel: one line segment per sample, the reference line and its
// legend while calibrating.

#include <cstdint>

#include "station/station_state.h"

namespace quarne {

// A line from the previous trace point to (30 + SampleIndex, 100 + s) in the current
// colour; (SampleIndex, s) becomes the previous point.
void PlotSample(StationState& state, std::int16_t s);
// The empty trace panel, from its saved image, ready for the acquisition's trace:
// light green current (the colours' rule is in acquisition_steps.h).
void ClearTracePanel();
// The reference-level line (cyan) and its legend (black), drawn during calibration.
void DrawReferenceLine(const StationState& state);
void DrawReferenceLegend(const StationState& state);

// "Acquisition in progress" in white inside the trace panel.
void DrawAcquisitionMessage(const StationState& state);

}  // namespace quarne
