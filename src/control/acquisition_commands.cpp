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
#include "control/station_state.h"

namespace quarne {

namespace {

constexpr std::int16_t HighestThreshold = 25;
constexpr std::int16_t LowestThreshold = 0;
constexpr std::uint32_t ThresholdStepPauseMs = 100;
constexpr std::uint32_t RecordingSwitchPauseMs = 100;

void PressQuitButton(StationState& state) {
  DrawQuitButton(ButtonLook::Pressed);
  state.input.PointerState.buttons = 0;
}

void FinishThresholdStep(StationState& state) {
  WriteConfig(state.settings);
  Delay(ThresholdStepPauseMs);
}

void SwitchRecordingOn(StationState& state) {
  state.settings.RawRecording = true;
  DrawRecordingMessage(state.settings, state.raw);
  WriteConfig(state.settings);
  StartRecordingFiles(state.raw);
}

void SwitchRecordingOff(StationState& state) {
  state.settings.RawRecording = false;
  CloseRawFile(state.raw);
  DrawRecordingMessage(state.settings, state.raw);
  WriteConfig(state.settings);
}

void ResumeAfterArrow(StationState& state) {
  state.input.PointerState.buttons = 0;
}

}  // namespace

std::optional<AcquisitionOutcome> AcquisitionCommands(StationState& state) {
  PollPointer(state.input);
  if (OrderlyEndRequested()) {
    PressQuitButton(state);
    return AcquisitionOutcome::Quit;
  }
  if (state.input.KeyCode == KeyAltR || ClickIn(state.input, ResetButtonRegion)) {
    ResetCommand(state);
    return AcquisitionOutcome::Restart;
  }
  if (ClickIn(state.input, QuitButtonRegion)) {
    PressQuitButton(state);
    return AcquisitionOutcome::Quit;
  }
  if (ClickIn(state.input, RawCheckBoxRegion)) SwitchRawRecording(state);
  if (ClickIn(state.input, ThresholdUpButtonRegion)) ThresholdUp(state);
  if (ClickIn(state.input, ThresholdDownButtonRegion)) ThresholdDown(state);
  if (state.input.KeyCode == KeyAltC || ClickIn(state.input, ComButtonRegion)) {
    state.input.KeyCode = KeyCodeNeutral;
    DrawStartStopPair(StartStopLook::Stopped);
    return AcquisitionOutcome::Com;
  }
  if (state.input.KeyCode == KeyAltT || ClickIn(state.input, StopButtonRegion)) return Pause(state);
  return std::nullopt;
}

void ResetCommand(StationState& state) {
  DrawResetPressed();
  ResetEchoLog(state);
  ResetDayFile(state);
}

void ThresholdUp(StationState& state) {
  PressThresholdArrow(ThresholdArrow::Up);
  ++state.settings.Threshold;
  if (state.settings.Threshold > HighestThreshold) {
    state.settings.Threshold = HighestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.settings.Threshold);
  FinishThresholdStep(state);
  RaiseThresholdArrow(ThresholdArrow::Up);
  ResumeAfterArrow(state);
}

void ThresholdDown(StationState& state) {
  PressThresholdArrow(ThresholdArrow::Down);
  const std::int16_t lowered_from = state.settings.Threshold;
  EraseThresholdGauge(lowered_from);  // before a beep at 0
  --state.settings.Threshold;
  if (state.settings.Threshold < LowestThreshold) {
    state.settings.Threshold = LowestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.settings.Threshold);
  RestoreUpArrowAfterLowering(lowered_from);
  FinishThresholdStep(state);
  RaiseThresholdArrow(ThresholdArrow::Down);
  ResumeAfterArrow(state);
}

void SwitchRawRecording(StationState& state) {
  BeginRecordingSwitch();
  if (state.settings.RawRecording) {
    SwitchRecordingOff(state);
  } else {
    SwitchRecordingOn(state);
  }
  Delay(RecordingSwitchPauseMs);
  EndRecordingSwitch();
}

}  // namespace quarne
