#include "screen/calibration_screen.h"

#include <cmath>
#include <cstdio>

#include "machine/graphics.h"
#include "screen/main_screen_texts.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/signal_trace.h"

namespace quarne {

namespace {

void DrawWaitText(const StationState& state) {
  SetColor(White);
  OutTextXY(CalibrationWaitAt.x, CalibrationWaitAt.y, InLanguage(state, main_screen_texts::CalibrationWaitText));
}

}  // namespace

void DrawCalibrationScreen(const StationState& state) {
  FillTraceArea();
  DrawStatusLabel(state);
  ClearTracePanel();
  SetColor(White);
  FrameTracePanel();
  DrawWaitText(state);
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(state, main_screen_texts::SamplingAdjustmentLabel));
  DrawReferenceLegend(state);
  DrawReferenceLine(state);
  SetColor(Red);
}

void ShowSamplingCount(const StationState& state) {
  SetColor(LightGrey);
  VerticalLines(SamplingCountArea.left, SamplingCountArea.right, SamplingCountArea.top, SamplingCountArea.bottom);
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", std::lround(state.settings.SamplingCount));
  SetColor(Black);
  OutTextXY(SamplingCountAt.x, SamplingCountAt.y, text);
  SetColor(Red);
}

void RedrawCalibrationTrace(const StationState& state) {
  ClearTracePanel();
  DrawReferenceLine(state);
  DrawWaitText(state);
  SetColor(Red);
}

namespace {

void ShowAgainNotice(const StationState& state, const Bilingual& text) {
  ClearStatusLine();
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(state, text));
  SetColor(Red);
}

}  // namespace

void ShowRecalibrationAgainNotice(const StationState& state) {
  ShowAgainNotice(state, main_screen_texts::RecalibratingAgain);
}

void ShowCalibrationAgainNotice(const StationState& state) {
  ShowAgainNotice(state, main_screen_texts::CalibratingAgain);
}

void ClearCalibrationScreen(const StationState& state) {
  ClearTracePanel();
  SetColor(Cyan);
  VerticalLines(TraceOrigin.x + state.sampling.BlockLength + CalibrationLegendEraseGap, CalibrationLegendArea.right,
                CalibrationLegendArea.top, CalibrationLegendArea.bottom);
}

}  // namespace quarne
