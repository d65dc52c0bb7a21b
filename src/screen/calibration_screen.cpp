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

void DrawWaitText(const RunSettings& settings) {
  SetColor(White);
  OutTextXY(CalibrationWaitAt.x, CalibrationWaitAt.y, InLanguage(settings, main_screen_texts::CalibrationWaitText));
}

}  // namespace

void DrawCalibrationScreen(const RunSettings& settings, const SampleBlockState& samples) {
  FillTraceArea();
  DrawStatusLabel(settings);
  ClearTracePanel();
  SetColor(White);
  FrameTracePanel();
  DrawWaitText(settings);
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(settings, main_screen_texts::SamplingAdjustmentLabel));
  DrawReferenceLegend(settings, samples);
  DrawReferenceLine(samples);
  SetColor(Red);
}

void ShowSamplingCount(const RunSettings& settings) {
  SetColor(LightGrey);
  VerticalLines(SamplingCountArea.left, SamplingCountArea.right, SamplingCountArea.top, SamplingCountArea.bottom);
  char text[32];
  std::snprintf(text, sizeof text, "%6ld", std::lround(settings.SamplingCount));
  SetColor(Black);
  OutTextXY(SamplingCountAt.x, SamplingCountAt.y, text);
  SetColor(Red);
}

void RedrawCalibrationTrace(const RunSettings& settings, const SampleBlockState& samples) {
  ClearTracePanel();
  DrawReferenceLine(samples);
  DrawWaitText(settings);
  SetColor(Red);
}

namespace {

void ShowAgainNotice(const RunSettings& settings, const Bilingual& text) {
  ClearStatusLine();
  SetColor(Black);
  OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(settings, text));
  SetColor(Red);
}

}  // namespace

void ShowRecalibrationAgainNotice(const RunSettings& settings) {
  ShowAgainNotice(settings, main_screen_texts::RecalibratingAgain);
}

void ShowCalibrationAgainNotice(const RunSettings& settings) {
  ShowAgainNotice(settings, main_screen_texts::CalibratingAgain);
}

void ClearCalibrationScreen(const SampleBlockState& samples) {
  ClearTracePanel();
  SetColor(Cyan);
  VerticalLines(TraceOrigin.x + samples.BlockLength + CalibrationLegendEraseGap, CalibrationLegendArea.right,
                CalibrationLegendArea.top, CalibrationLegendArea.bottom);
}

}  // namespace quarne
