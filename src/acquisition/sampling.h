#pragma once
// Sampling the interface and drawing the signal trace.

#include <cstdint>

#include "control/station_state.h"

namespace quarne {

// MCR 3 (DTR and RTS: the box powered), then 1000 ms.
void RaiseInterfaceLines(const StationState& state);
// MCR 0, only when PortBase is one of the four COM bases.
void DropInterfaceLines(const StationState& state);

// Reads the MSR ceil(SamplingCount) times, tallying each byte; the count of 0x11, at most 255.
std::int16_t TakeSample(StationState& state);
// A line from the previous trace point to (30 + SampleIndex, 100 + s) in the current colour.
void PlotSample(StationState& state, std::int16_t s);
// Take, draw, store, record and advance; true when the block is complete.
bool AcquireSample(StationState& state);
void ResetTrace(StationState& state);
void ReferenceBurst(StationState& state);

// The reference-level line (cyan) and its legend (black), drawn during calibration.
void DrawReferenceLine(const StationState& state);
void DrawReferenceLegend(const StationState& state);

}  // namespace quarne
