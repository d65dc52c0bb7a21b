#pragma once
// The signal trace panel: one line segment per sample, the reference line and its
// legend while calibrating.

#include <cstdint>

#include "station/run_settings.h"
#include "station/sample_block_state.h"

namespace quarne {

// A line from the previous trace point to (30 + SampleIndex, 100 + s) in the current
// colour; (SampleIndex, s) becomes the previous point.
void PlotSample(SampleBlockState& samples, std::int16_t s);
// The empty trace panel, from its saved image, ready for the acquisition's trace:
// light green current (the colours' rule is in acquisition_steps.h).
void ClearTracePanel();
// The reference-level line (cyan) and its legend (black), drawn during calibration.
void DrawReferenceLine(const SampleBlockState& samples);
void DrawReferenceLegend(const RunSettings& settings, const SampleBlockState& samples);

// "Acquisition in progress" in white inside the trace panel.
void DrawAcquisitionMessage(const RunSettings& settings);

}  // namespace quarne
