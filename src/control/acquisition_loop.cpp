#include "control/acquisition_loop.h"

#include "acquisition/sampling.h"
#include "control/acquisition_commands.h"
#include "control/block_analysis.h"
#include "control/echo_outputs.h"
#include "control/event_counting.h"
#include "control/hour_change.h"
#include "control/network_report_output.h"
#include "control/station_events.h"
#include "control/sample_acquisition.h"
#include "control/unattended.h"
#include "files/day_file.h"
#include "files/raw_recording.h"
#include "machine/clock.h"
#include "machine/keyboard.h"
#include "station/key_codes.h"
#include "screen/acquisition_steps.h"
#include "screen/calibration_screen.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"
#include "screen/readouts.h"
#include "screen/recording_indicator.h"
#include "screen/signal_trace.h"
#include "control/station_state.h"

namespace quarne {

namespace {

constexpr std::int16_t LowFluxBlocksBeforeRecalibration = 3;
// Noise calibrated to the reference never sits this low for blocks on end.
constexpr std::int16_t LowestFluxAfterCalibration = ReferenceLevel * 3 / 4;

void ReadClockHour(StationState& state) { state.hour.ClockHour = GetTime().hour; }

void DrawAcquisitionLabels(const StationState& state) {
  DrawStatusLabel(state.settings);
  DrawThresholdLabel(state.settings);
}

void DrawAcquisitionPanels(StationState& state, const AcquisitionEntry& entry) {
  if (entry.redraw_readout_panels) DrawReadoutPanels();
  DrawAcquisitionLabels(state);
  ResetTrace(state);
  // CurrentHour stays: an hour that changed meanwhile is the first block end's.
  ReadClockHour(state);
  DrawStartStopPair(StartStopLook::Running);
  FrameTracePanel();
  DrawReadoutLabels(state.settings);
  DrawEchoCountReadout(state.settings, state.hour);
  ShowThreshold(state.settings.Threshold);
}

void StartTrace(StationState& state) {
  state.samples.SampleIndex = 0;
  state.samples.PreviousIndex = 0;
  state.samples.PreviousValue = ReferenceLevel;
  if (DrawsReferenceBurst(state.settings.BurstLine)) {
    ReferenceBurst(state);
    state.samples.SampleIndex = 0;
    state.samples.PreviousIndex = 0;
  }
}

// A calibration made on a loud echo leaves the noise far below the reference once
// the echo is gone, and faint echoes unheard: a few such blocks in a row call for
// another. The watch ends after enough blocks at the level.
bool FellBackAfterCalibration(StationState& state, const BlockResult& block) {
  if (state.watch.RecalibrationWatchBlocks <= 0) return false;
  // A block with no pulse at all neither counts nor breaks a run of low ones, nor does
  // one of the hole a strong echo leaves behind it.
  if (block.signal_lost || block.after_strong_echo) return false;
  if (state.block.Flux >= LowestFluxAfterCalibration) {
    state.watch.LowFluxBlocks = 0;
    --state.watch.RecalibrationWatchBlocks;
    return false;
  }
  if (++state.watch.LowFluxBlocks < LowFluxBlocksBeforeRecalibration) return false;
  state.watch.RecalibrationWatchBlocks = 0;
  state.watch.LowFluxBlocks = 0;
  return true;
}

bool ClockPollDue(StationState& state) {
  ++state.hour.BlocksSinceClockRead;
  return state.hour.BlocksSinceClockRead >= state.settings.ClockPollBlocks;
}

void ChangeOfHour(StationState& state) {
  CloseHour(state);
  StartHour(state);
  state.hour.EchoCount = 0;
}

// Every code waiting is read; only the last stays for the next pass's tests.
std::optional<AcquisitionOutcome> ReadWaitingKeys(StationState& state) {
  while (KeyPressed()) {
    state.input.KeyCode = ReadKey();
    if (IsQuitCode(state.input.KeyCode)) return AcquisitionOutcome::Quit;
  }
  return std::nullopt;
}

}  // namespace

std::optional<AcquisitionOutcome> EnterAcquisition(StationState& state, AcquisitionEntry entry) {
  DrawAcquisitionPanels(state, entry);
  RaiseInterfaceLines(state.settings);
  ShowPointer();
  StartTrace(state);
  RestartEventCounting();
  if (IsQuitCode(state.input.KeyCode)) return AcquisitionOutcome::Quit;
  DrawAcquisitionStarted(state.settings, state.raw);
  RawAcquisitionStart(state.raw, state.settings, entry.after_recalibration);
  return std::nullopt;
}

AcquisitionOutcome RunAcquisition(StationState& state) {
  for (;;) {
    if (const auto outcome = AcquisitionPass(state)) return *outcome;
  }
}

std::optional<AcquisitionOutcome> AcquisitionPass(StationState& state) {
  state.raw.BlockStartPosition = state.raw.RawPosition;
  if (AcquireSample(state)) {
    if (const auto outcome = BlockEnd(state)) return outcome;
  }
  if (const auto outcome = AcquisitionCommands(state)) return outcome;
  return ReadWaitingKeys(state);
}

std::optional<AcquisitionOutcome> BlockEnd(StationState& state) {
  RawBlockEnd(state.raw, state.samples.BlockLength);
  const BlockResult block = AnalyseBlock(state);
  if (state.block.RecalibrationRequest) {
    // SampleIndex stays at BlockLength: the calibration trace wraps at once.
    state.block.RecalibrationRequest = false;
    return AcquisitionOutcome::Recalibrate;
  }
  if (FellBackAfterCalibration(state, block)) {
    if (state.watch.WatchingFirstCalibration)
      ShowCalibrationAgainNotice(state.settings);
    else
      ShowRecalibrationAgainNotice(state.settings);
    return AcquisitionOutcome::Recalibrate;
  }
  if (ClockPollDue(state)) {
    ReadClockHour(state);
    state.hour.BlocksSinceClockRead = 0;
    PassOnUploadOutcomes();
    PassOnMqttReports();
  }
  if (state.hour.ClockHour != state.hour.CurrentHour) ChangeOfHour(state);
  // Before the trace is cleared, so that a screen copy shows the whole block.
  HandBlockEndToOutputs(state);
  ResetTrace(state);
  if (block.signal_lost) DrawSignalLostWarning(state.settings);
  return std::nullopt;
}

}  // namespace quarne
