#include "control/sample_acquisition.h"

#include "acquisition/sampling.h"
#include "files/raw_recording.h"
#include "screen/signal_trace.h"

namespace quarne {

namespace {
constexpr int BurstSamples = 10;
}  // namespace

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
  ClearTracePanel();
}

void ReferenceBurst(StationState& state) {
  ClearTracePanel();
  for (int i = 0; i < BurstSamples; ++i) {
    PlotSample(state, TakeSample(state));
    ++state.SampleIndex;
    ClearSampleCounters(state);
  }
  ClearTracePanel();
}

}  // namespace quarne
