#pragma once
// Sampling the interface: powering it and counting its pulses over SamplingCount reads.

#include <cstdint>

#include "station/station_state.h"

namespace quarne {

// MCR 3 (DTR and RTS: the box powered), then 1000 ms.
void RaiseInterfaceLines(const StationState& state);
// MCR 0, only when PortBase is one of the four COM bases.
void DropInterfaceLines(const StationState& state);

// Reads the MSR ceil(SamplingCount) times, tallying each byte; the count of 0x11, at most 255.
std::int16_t TakeSample(StationState& state);
// The tallies a sample counts, cleared for the next one.
void ClearSampleCounters(StationState& state);

}  // namespace quarne
