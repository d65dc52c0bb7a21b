#include "control/calibration_run.h"

#include <cmath>
#include <string>

#include "acquisition/calibration.h"
#include "acquisition/sampling.h"
#include "control/snapshot_publication.h"
#include "files/config_file.h"
#include "host/service_supervision.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/trace.h"
#include "screen/calibration_screen.h"
#include "screen/signal_trace.h"
#include "station/key_codes.h"

namespace quarne {

namespace {

void TakeCalibrationSample(StationState& state) {
  const std::int16_t s = TakeSample(state.settings, state.sampling);
  PlotSample(state.samples, s);
  AddCalibrationSample(state.calibration, s);
  ++state.samples.SampleIndex;
  PublishCalibrationScreen();  // the status page sees the start, the first block long to come
}

void WrapCalibrationTrace(StationState& state) {
  state.samples.SampleIndex = 0;
  state.samples.PreviousIndex = 0;
  RedrawCalibrationTrace(state.settings, state.samples);
}

// The keys typed since the last sample: a quit code ends the search, any other is
// dropped. An end asked for from outside ends it too, leaving KeyCode as it was.
bool AbortRequested(StationState& state) {
  if (OrderlyEndRequested()) return true;
  while (KeyPressed()) {
    const std::uint8_t code = ReadKey();
    if (IsQuitCode(code)) {
      state.input.KeyCode = code;
      return true;
    }
    state.input.KeyCode = KeyCodeNeutral;
  }
  return false;
}

void FinishSearch(StationState& state) {
  if (TraceOpen()) TraceEvent("calibration done " + std::to_string(std::lround(state.settings.SamplingCount)));
  WriteConfig(state.settings);
  ClearCalibrationScreen(state.samples);
}

CalibrationOutcome Search(StationState& state) {
  TraceEvent("calibration start");
  StartCalibrationSearch(state.calibration, state.settings.SamplingCount);
  for (;;) {
    TakeCalibrationSample(state);
    if (CalibrationWindowComplete(state.calibration)) {
      if (!AdjustSamplingCount(state.calibration, state.settings.SamplingCount)) return CalibrationOutcome::Failed;
      ShowSamplingCount(state.settings);
    }
    if (state.samples.SampleIndex >= state.samples.BlockLength) WrapCalibrationTrace(state);
    ClearSampleCounters(state.sampling);
    if (CalibrationSearchDone(state.calibration)) {
      FinishSearch(state);
      return CalibrationOutcome::Done;
    }
    if (AbortRequested(state)) return CalibrationOutcome::Aborted;
    PetWatchdog();  // the search is progress too, however long it takes
  }
}

}  // namespace

CalibrationOutcome FullCalibration(StationState& state) {
  DrawCalibrationScreen(state.settings, state.samples);
  RaiseInterfaceLines(state.settings);
  return Search(state);
}

CalibrationOutcome Recalibration(StationState& state) { return Search(state); }

}  // namespace quarne
