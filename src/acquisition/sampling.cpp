#include "acquisition/sampling.h"

#include <algorithm>
#include <cmath>

#include "machine/delay.h"
#include "machine/serial_port.h"

namespace quarne {

namespace {

constexpr std::uint8_t PowerInterface = 3;  // DTR and RTS
constexpr std::uint8_t DropAllLines = 0;
constexpr std::uint32_t PowerUpDelayMs = 1000;

constexpr std::uint8_t CountedStatus = 0x11;  // DCTS and CTS: a fresh rising edge
constexpr std::uint8_t DeltaCtsOnly = 0x01;
constexpr std::uint16_t SampleCeiling = 255;


// As many reads as counting PollCounter up from 0.0 while it stays below the count:
// its ceiling, none for 0 or less. Counted in an integer, which stays in a register
// across the reads where a floating-point counter would be saved and reloaded
// around each one. Counts too large to count in steps of 1.0 are held at 2^53.
std::uint64_t ReadsForSamplingCount(double sampling_count) {
  constexpr double LargestStepCount = 9007199254740992.0;
  if (!(sampling_count > 0.0)) return 0;
  return static_cast<std::uint64_t>(std::ceil(std::min(sampling_count, LargestStepCount)));
}

}  // namespace

void RaiseInterfaceLines(const StationState& state) {
  WriteModemControl(state.settings.PortBase, PowerInterface);
  Delay(PowerUpDelayMs);
}

void DropInterfaceLines(const StationState& state) {
  if (ComNumberOfBase(state.settings.PortBase) != 0) WriteModemControl(state.settings.PortBase, DropAllLines);
}

std::int16_t TakeSample(StationState& state) {
  SerialPortBackend& port = SerialBackendAt(state.settings.PortBase);
  std::uint16_t* const tally = state.sampling.StatusTally.data();
  const std::uint64_t reads = ReadsForSamplingCount(state.settings.SamplingCount);
  if (CurrentSampleReads() == SampleReads::InBulk) {
    port.TallyModemStatus(reads, tally);
  } else {
    for (std::uint64_t poll = 0; poll < reads; ++poll) ++tally[port.ReadModemStatus()];
  }
  state.sampling.PollCounter = static_cast<double>(reads);
  const std::uint16_t edges = state.sampling.StatusTally[CountedStatus];
  state.sampling.Sample = static_cast<std::int16_t>(edges > SampleCeiling ? SampleCeiling : edges);
  return state.sampling.Sample;
}

void ClearSampleCounters(StationState& state) {
  state.sampling.StatusTally[DeltaCtsOnly] = 0;
  state.sampling.StatusTally[CountedStatus] = 0;
}

}  // namespace quarne
