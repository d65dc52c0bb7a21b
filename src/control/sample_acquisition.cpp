#include "control/sample_acquisition.h"

#include "acquisition/sampling.h"
#include "files/raw_recording.h"
#include "screen/signal_trace.h"
#include "control/station_state.h"

namespace quarne {

namespace {
constexpr int BurstSamples = 10;
}  // namespace

bool AcquireSample(StationState& state) {
  const std::int16_t s = TakeSample(state.settings, state.sampling);
  PlotSample(state.samples, s);
  state.samples.SampleBlock[static_cast<std::size_t>(state.samples.SampleIndex)] = s;
  RecordSample(state.raw, state.settings.RawRecording, s);
  ++state.samples.SampleIndex;
  ClearSampleCounters(state.sampling);
  return state.samples.SampleIndex >= state.samples.BlockLength;
}

void ResetTrace(StationState& state) {
  state.samples.SampleIndex = 0;
  state.samples.PreviousIndex = 0;
  ClearTracePanel();
}

void ReferenceBurst(StationState& state) {
  ClearTracePanel();
  for (int i = 0; i < BurstSamples; ++i) {
    PlotSample(state.samples, TakeSample(state.settings, state.sampling));
    ++state.samples.SampleIndex;
    ClearSampleCounters(state.sampling);
  }
  ClearTracePanel();
}

}  // namespace quarne
