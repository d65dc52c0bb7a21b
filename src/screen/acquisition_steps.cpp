#include "screen/acquisition_steps.h"

#include "machine/graphics.h"
#include "screen/distribution_panel.h"
#include "screen/hour_chart.h"
#include "screen/layout.h"
#include "screen/pointer_input.h"
#include "screen/readouts.h"
#include "screen/recording_indicator.h"
#include "screen/signal_trace.h"

namespace quarne {

namespace {
constexpr int AcquisitionTraceColour = LightGreen;
}  // namespace

void DrawAcquisitionStarted(const RunSettings& settings, const RawRecordingState& raw) {
  DrawStatusLabel(settings);
  DrawThresholdLabel(settings);
  DrawAcquisitionMessage(settings);
  DrawRecordingIndicator(settings, raw, true);
  SetColor(AcquisitionTraceColour);
}

void DrawBlockOnMainScreen(const RunSettings& settings, const ChartState& chart, const HourState& hour,
                           const BlockFigures& block, std::span<const std::uint16_t> value_counts, int flux,
                           int midrange, bool echo) {
  DrawDistributionPanel(value_counts, flux, midrange);
  if (echo) {
    DrawEchoCountReadout(settings, hour);
    UpdateHourBar(chart, hour);
  }
  DrawReadoutValues(settings, block);
  SetColor(AcquisitionTraceColour);
}

void DrawPausedButtons() {
  HidePointer();
  DrawStartStopPair(StartStopLook::Stopped);
  ShowPointer();
}

void DrawResumedButtons() {
  HidePointer();
  DrawStartStopPair(StartStopLook::Running);
  SetColor(AcquisitionTraceColour);
  ShowPointer();
}

void DrawResetPressed() {
  HidePointer();
  DrawResetButton(Images().PressedButtonFace, ResetLabelX);
  DrawStartStopPair(StartStopLook::Stopped);
}

void PressThresholdArrow(ThresholdArrow arrow) {
  HidePointer();
  DrawThresholdArrow(arrow, ButtonLook::Pressed);
}

void RaiseThresholdArrow(ThresholdArrow arrow) {
  DrawThresholdArrow(arrow, ButtonLook::Raised);
  ShowPointer();
  SetColor(AcquisitionTraceColour);
}

void BeginRecordingSwitch() {
  HidePointer();
  ClearStatusLine();
  DrawEmptyRawBox();
}

void EndRecordingSwitch() {
  SetColor(AcquisitionTraceColour);
  ShowPointer();
}

}  // namespace quarne
