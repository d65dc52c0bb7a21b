#include "acquisition/calibration.h"

#include <cmath>
#include <cstdio>
#include <optional>

#include "acquisition/calibration_texts.h"
#include "acquisition/sampling.h"
#include "files/config_file.h"
#include "platform/graphics.h"
#include "platform/keyboard.h"
#include "platform/orderly_end.h"
#include "screen/key_codes.h"
#include "screen/main_screen.h"

namespace quarne {

namespace {

// The search's constants, all compared as floating-point numbers.
constexpr double StartCount = 128.0;
constexpr double HardLimit = 60000.0;
constexpr double WeakSignalCount = 30000.0;
constexpr double WeakSignalLevel = 10.0;
constexpr double LowLimit = 125.0;
constexpr double FineEntryLimit = 130.0;
constexpr double StopBandTop = 135.0;
constexpr double OvershootLimit = 150.0;
constexpr double CoarseBoost = 1000.0;
constexpr double LowStep = 100.0;
constexpr double FineStep = 10.0;
constexpr double OvershootStep = 2000.0;
constexpr double Creep = 1.0;
constexpr std::int16_t CoarseWindow = 5;
constexpr std::int16_t FineWindow = 29;

constexpr int TraceLeft = 30, TraceTop = 100;
constexpr int WaitTextX = 100, WaitTextY = 325;
constexpr int AdjustmentLabelX = 110, StatusTextY = 75;
constexpr int CountAreaLeft = 449, CountAreaRight = 608, CountAreaTop = 65, CountAreaBottom = 85;
constexpr int CountTextX = 450;
constexpr int LegendEraseGap = 5, LegendEraseRight = 608, LegendEraseTop = 220, LegendEraseBottom = 280;

constexpr std::uint8_t CountedStatus = 0x11;
constexpr std::uint8_t DeltaCtsOnly = 0x01;

void DrawWaitText(const StationState& state) {
  SetColor(White);
  OutTextXY(WaitTextX, WaitTextY, InLanguage(state, CalibrationWaitText));
}

void PrepareCalibrationScreen(StationState& state) {
  FillTraceArea();
  DrawStatusLabel(state);
  PutImage(TraceLeft, TraceTop, Images().TracePanelImage);
  SetColor(White);
  FrameTracePanel();
  DrawWaitText(state);
  SetColor(Black);
  OutTextXY(AdjustmentLabelX, StatusTextY, InLanguage(state, SamplingAdjustmentLabel));
  DrawReferenceLegend(state);
  DrawReferenceLine(state);
  SetColor(Red);
}

void StartSearch(StationState& state) {
  state.SamplingCount = StartCount;
  state.CalibrationWindowSum = 0.0;
  state.CalibrationWindowSamples = 0;
  state.CalibrationLevel = 0.0;
  state.CalibrationWindow = CoarseWindow;
  state.FineAdjust = false;
}

void TakeCalibrationSample(StationState& state) {
  const std::int16_t s = TakeSample(state);
  PlotSample(state, s);
  state.CalibrationWindowSum += s;
  ++state.SampleIndex;
  ++state.CalibrationWindowSamples;
}

void ShowSamplingCount(const StationState& state) {
  SetColor(LightGrey);
  VerticalLines(CountAreaLeft, CountAreaRight, CountAreaTop, CountAreaBottom);
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", std::lround(state.SamplingCount));
  SetColor(Black);
  OutTextXY(CountTextX, StatusTextY, text);
}

// The controller's step at the end of a window; false when the search has failed.
bool EvaluateWindow(StationState& state) {
  state.CalibrationLevel = state.CalibrationWindowSum / state.CalibrationWindow + 1.0;
  const double level = state.CalibrationLevel;
  if (state.SamplingCount >= HardLimit) return false;
  if (state.SamplingCount >= WeakSignalCount && level <= WeakSignalLevel) return false;
  if (level <= LowLimit && !state.FineAdjust && state.SamplingCount > WeakSignalCount) {
    state.SamplingCount += CoarseBoost;
  }
  if (level <= LowLimit) state.SamplingCount += LowStep;
  if (level > LowLimit && level <= FineEntryLimit) {
    state.SamplingCount += FineStep;
    state.CalibrationWindow = FineWindow;
    state.FineAdjust = true;
  }
  if (level > OvershootLimit) {
    state.SamplingCount -= OvershootStep;
    state.CalibrationWindow = CoarseWindow;
    state.FineAdjust = false;
  }
  if (state.SamplingCount < 0.0) return false;
  state.SamplingCount += Creep;
  ShowSamplingCount(state);
  state.CalibrationWindowSum = 0.0;
  state.CalibrationWindowSamples = 0;
  SetColor(Red);
  return true;
}

void WrapCalibrationTrace(StationState& state) {
  PutImage(TraceLeft, TraceTop, Images().TracePanelImage);
  state.SampleIndex = 0;
  state.PreviousIndex = 0;
  DrawReferenceLine(state);
  DrawWaitText(state);
  SetColor(Red);
}

bool SearchDone(const StationState& state) {
  return state.FineAdjust && state.CalibrationLevel > FineEntryLimit && state.CalibrationLevel < StopBandTop;
}

// The keys typed since the last sample: a quit code ends the search, any other is
// dropped. An end asked for from outside ends it too, leaving KeyCode as it was.
bool AbortRequested(StationState& state) {
  if (OrderlyEndRequested()) return true;
  while (KeyPressed()) {
    const std::uint8_t code = ReadKey();
    if (IsQuitCode(code)) {
      state.KeyCode = code;
      return true;
    }
    state.KeyCode = KeyCodeNeutral;
  }
  return false;
}

void FinishSearch(StationState& state) {
  WriteConfig(state);
  PutImage(TraceLeft, TraceTop, Images().TracePanelImage);
  SetColor(Cyan);
  VerticalLines(TraceLeft + state.BlockLength + LegendEraseGap, LegendEraseRight, LegendEraseTop,
                LegendEraseBottom);
}

CalibrationOutcome Search(StationState& state) {
  StartSearch(state);
  for (;;) {
    TakeCalibrationSample(state);
    if (state.CalibrationWindowSamples > state.CalibrationWindow && !EvaluateWindow(state)) {
      return CalibrationOutcome::Failed;
    }
    if (state.SampleIndex >= state.BlockLength) WrapCalibrationTrace(state);
    state.StatusTally[DeltaCtsOnly] = 0;
    state.StatusTally[CountedStatus] = 0;
    if (SearchDone(state)) {
      FinishSearch(state);
      return CalibrationOutcome::Done;
    }
    if (AbortRequested(state)) return CalibrationOutcome::Aborted;
  }
}

}  // namespace

CalibrationOutcome FullCalibration(StationState& state) {
  PrepareCalibrationScreen(state);
  RaiseInterfaceLines(state);
  return Search(state);
}

CalibrationOutcome Recalibration(StationState& state) { return Search(state); }

}  // namespace quarne
