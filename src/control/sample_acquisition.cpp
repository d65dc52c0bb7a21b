#include "control/sample_acquisition.h"

#include "acquisition/sampling.h"
#include "files/raw_recording.h"
#include "machine/graphics.h"
#include "screen/signal_trace.h"

namespace quarne {

namespace {
constexpr int BurstSamples = 10;
}  // namespace

bool AcquireSample(StationState& state) {
  const std::int16_t s = TakeSample(state);
  PlotSample(state, s);
  state.sampling.SampleBlock[static_cast<std::size_t>(state.sampling.SampleIndex)] = s;
  if (state.settings.RawRecording) RecordSample(state, s);
  ++state.sampling.SampleIndex;
  ClearSampleCounters(state);
  return state.sampling.SampleIndex >= state.sampling.BlockLength;
}

void ResetTrace(StationState& state) {
  state.sampling.SampleIndex = 0;
  state.sampling.PreviousIndex = 0;
  ClearTracePanel();
}

void ReferenceBurst(StationState& state) {
  ClearTracePanel();
  SetColor(LightGreen);
  for (int i = 0; i < BurstSamples; ++i) {
    PlotSample(state, TakeSample(state));
    ++state.sampling.SampleIndex;
    ClearSampleCounters(state);
  }
  ClearTracePanel();
}

}  // namespace quarne
