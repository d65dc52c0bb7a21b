#include "control/acquisition_commands.h"

#include "files/config_file.h"
#include "files/day_file.h"
#include "files/raw_recording.h"
#include "platform/delay.h"
#include "platform/graphics.h"
#include "platform/orderly_end.h"
#include "screen/input_regions.h"
#include "screen/key_codes.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"

namespace quarne {

namespace {

constexpr std::int16_t HighestThreshold = 25;
constexpr std::int16_t LowestThreshold = 0;
constexpr int UpArrowX = 550, UpArrowY = 250;
constexpr int DownArrowX = 550, DownArrowY = 320;
constexpr int GaugeLeft = 551, GaugeRight = 567, GaugeBottom = 318;

void PressQuitButton(StationState& state) {
  DrawQuitButton(ButtonLook::Pressed);
  state.PointerState.buttons = 0;
}

void FinishThresholdStep(StationState& state) {
  WriteConfig(state);
  Delay(100);
}

void ResumeAfterArrow(StationState& state) {
  ShowPointer();
  state.PointerState.buttons = 0;
  SetColor(LightGreen);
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
  HidePointer();
  DrawResetButton(Images().PressedButtonFace, 497);
  DrawStartStopPair(StartStopLook::Stopped);
  ResetDayFile(state);
}

void ThresholdUp(StationState& state) {
  HidePointer();
  PutImage(UpArrowX, UpArrowY, Images().UpArrowPressed);
  ++state.Threshold;
  if (state.Threshold > HighestThreshold) {
    state.Threshold = HighestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.Threshold);
  FinishThresholdStep(state);
  PutImage(UpArrowX, UpArrowY, Images().UpArrowRaised);
  ResumeAfterArrow(state);
}

void ThresholdDown(StationState& state) {
  HidePointer();
  PutImage(DownArrowX, DownArrowY, Images().DownArrowPressed);
  // The old gauge is erased before a beep at 0; coming down from 25 that reaches the up arrow.
  SetColor(White);
  for (int i = 0; i <= 2 * (state.Threshold + 1); ++i) {
    Line(GaugeLeft, GaugeBottom - i, GaugeRight, GaugeBottom - i);
  }
  --state.Threshold;
  if (state.Threshold < LowestThreshold) {
    state.Threshold = LowestThreshold;
    AlertBeep();
  }
  ShowThreshold(state.Threshold);
  if (state.Threshold == HighestThreshold - 1) PutImage(UpArrowX, UpArrowY, Images().UpArrowRaised);
  FinishThresholdStep(state);
  PutImage(DownArrowX, DownArrowY, Images().DownArrowRaised);
  ResumeAfterArrow(state);
}

}  // namespace quarne
