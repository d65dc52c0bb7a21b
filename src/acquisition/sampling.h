#pragma once
// Sampling the interface: powering it and counting its pulses over SamplingCount reads.

#include <cstdint>

#include "station/run_settings.h"
#include "station/sampling_state.h"

namespace quarne {

// MCR 3 (DTR and RTS: the box powered), then 1000 ms.
void RaiseInterfaceLines(const RunSettings& settings);
// MCR 0, only when PortBase is one of the four COM bases.
void DropInterfaceLines(const RunSettings& settings);

// Reads the MSR ceil(SamplingCount) times, tallying each byte; the count of 0x11, at most 255.
std::int16_t TakeSample(const RunSettings& settings, SamplingState& sampling);
// The tallies a sample counts, cleared for the next one.
void ClearSampleCounters(SamplingState& sampling);

}  // namespace quarne
