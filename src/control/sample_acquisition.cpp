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
  const std::int16_t s = TakeSample(state.settings, state.sampling);
  PlotSample(state.sampling, s);
  state.sampling.SampleBlock[static_cast<std::size_t>(state.sampling.SampleIndex)] = s;
  if (state.settings.RawRecording) RecordSample(state.raw, state.settings.RawRecording, s);
  ++state.sampling.SampleIndex;
  ClearSampleCounters(state.sampling);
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
    PlotSample(state.sampling, TakeSample(state.settings, state.sampling));
    ++state.sampling.SampleIndex;
    ClearSampleCounters(state.sampling);
  }
  ClearTracePanel();
}

}  // namespace quarne
