#include "acquisition/sampling.h"

#include <algorithm>
#include <cmath>

#include "acquisition/sampling_texts.h"
#include "files/raw_recording.h"
#include "platform/delay.h"
#include "platform/graphics.h"
#include "platform/serial_port.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

constexpr std::uint8_t PowerInterface = 3;  // DTR and RTS
constexpr std::uint8_t DropAllLines = 0;
constexpr std::uint32_t PowerUpDelayMs = 1000;

constexpr std::uint8_t CountedStatus = 0x11;  // DCTS and CTS: a fresh rising edge
constexpr std::uint8_t DeltaCtsOnly = 0x01;
constexpr std::uint16_t SampleCeiling = 255;

constexpr int TraceLeft = 30, TraceTop = 100;
constexpr int BurstSamples = 10;
constexpr int LegendGap = 10, LegendY = 225;

// As many reads as counting PollCounter up from 0.0 while it stays below the count:
// its ceiling, none for 0 or less. Counted in an integer, which stays in a register
// across the reads where a floating-point counter would be saved and reloaded
// around each one. Counts too large to count in steps of 1.0 are held at 2^53.
std::uint64_t ReadsForSamplingCount(double sampling_count) {
  constexpr double LargestStepCount = 9007199254740992.0;
  if (!(sampling_count > 0.0)) return 0;
  return static_cast<std::uint64_t>(std::ceil(std::min(sampling_count, LargestStepCount)));
}

void ClearSampleCounters(StationState& state) {
  state.StatusTally[DeltaCtsOnly] = 0;
  state.StatusTally[CountedStatus] = 0;
}

void RestoreTracePanel() { PutImage(TraceLeft, TraceTop, Images().TracePanelImage); }

}  // namespace

void RaiseInterfaceLines(const StationState& state) {
  WriteModemControl(state.PortBase, PowerInterface);
  Delay(PowerUpDelayMs);
}

void DropInterfaceLines(const StationState& state) {
  if (ComNumberOfBase(state.PortBase) != 0) WriteModemControl(state.PortBase, DropAllLines);
}

std::int16_t TakeSample(StationState& state) {
  SerialPortBackend& port = SerialBackendAt(state.PortBase);
  std::uint16_t* const tally = state.StatusTally.data();
  const std::uint64_t reads = ReadsForSamplingCount(state.SamplingCount);
  for (std::uint64_t poll = 0; poll < reads; ++poll) ++tally[port.ReadModemStatus()];
  state.PollCounter = static_cast<double>(reads);
  const std::uint16_t edges = state.StatusTally[CountedStatus];
  state.Sample = static_cast<std::int16_t>(edges > SampleCeiling ? SampleCeiling : edges);
  return state.Sample;
}

void PlotSample(StationState& state, std::int16_t s) {
  Line(TraceLeft + state.PreviousIndex, TraceTop + state.PreviousValue, TraceLeft + state.SampleIndex,
       TraceTop + s);
  state.PreviousIndex = state.SampleIndex;
  state.PreviousValue = s;
}

bool AcquireSample(StationState& state) {
  const std::int16_t s = TakeSample(state);
  PlotSample(state, s);
  state.SampleBlock[static_cast<std::size_t>(state.SampleIndex)] = s;
  if (state.RawRecording) RecordSample(state, s);
  ++state.SampleIndex;
  ClearSampleCounters(state);
  return state.SampleIndex >= state.BlockLength;
}

void ResetTrace(StationState& state) {
  state.SampleIndex = 0;
  state.PreviousIndex = 0;
  RestoreTracePanel();
}

void ReferenceBurst(StationState& state) {
  RestoreTracePanel();
  SetColor(LightGreen);
  for (int i = 0; i < BurstSamples; ++i) {
    PlotSample(state, TakeSample(state));
    ++state.SampleIndex;
    ClearSampleCounters(state);
  }
  RestoreTracePanel();
}

void DrawReferenceLine(const StationState& state) {
  SetColor(Cyan);
  Line(TraceLeft, TraceTop + ReferenceLevel, TraceLeft + state.BlockLength, TraceTop + ReferenceLevel);
}

void DrawReferenceLegend(const StationState& state) {
  SetColor(Black);
  OutTextXY(TraceLeft + state.BlockLength + LegendGap, LegendY, InLanguage(state, ReferenceLegend));
}

}  // namespace quarne
