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

void RaiseInterfaceLines(const RunSettings& settings) {
  WriteModemControl(settings.PortBase, PowerInterface);
  Delay(PowerUpDelayMs);
}

void DropInterfaceLines(const RunSettings& settings) {
  if (ComNumberOfBase(settings.PortBase) != 0) WriteModemControl(settings.PortBase, DropAllLines);
}

std::int16_t TakeSample(const RunSettings& settings, SamplingState& sampling) {
  SerialPortBackend& port = SerialBackendAt(settings.PortBase);
  std::uint16_t* const tally = sampling.StatusTally.data();
  const std::uint64_t reads = ReadsForSamplingCount(settings.SamplingCount);
  if (CurrentSampleReads() == SampleReads::InBulk) {
    port.TallyModemStatus(reads, tally);
  } else {
    for (std::uint64_t poll = 0; poll < reads; ++poll) ++tally[port.ReadModemStatus()];
  }
  sampling.PollCounter = static_cast<double>(reads);
  const std::uint16_t edges = sampling.StatusTally[CountedStatus];
  sampling.Sample = static_cast<std::int16_t>(edges > SampleCeiling ? SampleCeiling : edges);
  return sampling.Sample;
}

void ClearSampleCounters(SamplingState& sampling) {
  sampling.StatusTally[DeltaCtsOnly] = 0;
  sampling.StatusTally[CountedStatus] = 0;
}

}  // namespace quarne
