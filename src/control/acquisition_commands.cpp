#include "control/acquisition_commands.h"

#include "files/config_file.h"
#include "control/echo_logging.h"
#include "control/hour_change.h"
#include "control/pause.h"
#include "files/raw_recording.h"
#include "machine/delay.h"
#include "machine/orderly_end.h"
#include "screen/input_regions.h"
#include "station/key_codes.h"
#include "screen/acquisition_steps.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"
#include "screen/recording_indicator.h"

namespace quarne {

namespace {

constexpr std::int16_t HighestThreshold = 25;
constexpr std::int16_t LowestThreshold = 0;
constexpr std::uint32_t ThresholdStepPauseMs = 100;
constexpr std::uint32_t RecordingSwitchPauseMs = 100;

void PressQuitButton(StationState& state) {
  DrawQuitButton(ButtonLook::Pressed);
  state.PointerState.buttons = 0;
}

void FinishThresholdStep(StationState& state) {
  WriteConfig(state);
  Delay(ThresholdStepPauseMs);
}

void SwitchRecordingOn(StationState& state) {
  state.RawRecording = true;
  DrawRecordingMessage(state);
  WriteConfig(state);
  StartRecordingFiles(state);
}

void SwitchRecordingOff(StationState& state) {
  state.RawRecording = false;
  CloseRawFile(state);
  DrawRecordingMessage(state);
  WriteConfig(state);
}

void ResumeAfterArrow(StationState& state) {
  state.PointerState.buttons = 0;
}

}  // namespace

std::optional<AcquisitionOutcome> AcquisitionCommands(StationState& state) {
  PollPointer(state);
  if (OrderlyEndRequested()) {
    PressQuitButton(state);
    return AcquisitionOutcome::Quit;
  }
  if (state.KeyCode == KeyAltR || ClickIn(state, ResetButtonRegion)) {
    ResetCommand(state);
    return AcquisitionOutcome::Restart;
  }
  if (ClickIn(state, QuitButtonRegion)) {
    PressQuitButton(state);
    return AcquisitionOutcome::Quit;
  }
  if (ClickIn(state, RawCheckBoxRegion)) SwitchRawRecording(state);
  if (ClickIn(state, ThresholdUpButtonRegion)) ThresholdUp(state);
  if (ClickIn(state, ThresholdDownButtonRegion)) ThresholdDown(state);
  if (state.KeyCode == KeyAltC || ClickIn(state, ComButtonRegion)) {
    state.KeyCode = KeyCodeNeutral;
    DrawStartStopPair(StartStopLook::Stopped);
    return AcquisitionOutcome::Com;
  }
  if (state.KeyCode == KeyAltT || ClickIn(state, StopButtonRegion)) return Pause(state);
  return std::nullopt;
}

void ResetCommand(StationState& state) {
  DrawResetPressed();
  ResetEchoLog(state);
  ResetDayFile(state);
}

void ThresholdUp(StationState& state) {
  PressThresholdArrow(ThresholdArrow::Up);
  ++state.Threshold;
  if (state.Threshold > HighestThreshold) {
    state.Threshold = HighestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.Threshold);
  FinishThresholdStep(state);
  RaiseThresholdArrow(ThresholdArrow::Up);
  ResumeAfterArrow(state);
}

void ThresholdDown(StationState& state) {
  PressThresholdArrow(ThresholdArrow::Down);
  const std::int16_t lowered_from = state.Threshold;
  EraseThresholdGauge(lowered_from);  // before a beep at 0
  --state.Threshold;
  if (state.Threshold < LowestThreshold) {
    state.Threshold = LowestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.Threshold);
  RestoreUpArrowAfterLowering(lowered_from);
  FinishThresholdStep(state);
  RaiseThresholdArrow(ThresholdArrow::Down);
  ResumeAfterArrow(state);
}

void SwitchRawRecording(StationState& state) {
  BeginRecordingSwitch();
  if (state.RawRecording) {
    SwitchRecordingOff(state);
  } else {
    SwitchRecordingOn(state);
  }
  Delay(RecordingSwitchPauseMs);
  EndRecordingSwitch();
}

}  // namespace quarne
