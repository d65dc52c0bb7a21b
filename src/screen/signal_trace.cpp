#include "screen/signal_trace.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"

namespace quarne {

void PlotSample(SampleBlockState& samples, std::int16_t s) {
  Line(TraceOrigin.x + samples.PreviousIndex, TraceOrigin.y + samples.PreviousValue,
       TraceOrigin.x + samples.SampleIndex, TraceOrigin.y + s);
  samples.PreviousIndex = samples.SampleIndex;
  samples.PreviousValue = s;
}

void ClearTracePanel() {
  PutImage(TraceOrigin.x, TraceOrigin.y, Images().TracePanelImage);
  SetColor(LightGreen);
}

void DrawReferenceLine(const SampleBlockState& samples) {
  SetColor(Cyan);
  Line(TraceOrigin.x, TraceOrigin.y + ReferenceLevel, TraceOrigin.x + samples.BlockLength,
       TraceOrigin.y + ReferenceLevel);
}

void DrawReferenceLegend(const RunSettings& settings, const SampleBlockState& samples) {
  SetColor(Black);
  OutTextXY(TraceOrigin.x + samples.BlockLength + ReferenceLegendGap, ReferenceLegendY,
            InLanguage(settings, main_screen_texts::ReferenceLegend));
}

void DrawAcquisitionMessage(const RunSettings& settings) {
  SetColor(White);
  OutTextXY(AcquisitionMessageAt.x, AcquisitionMessageAt.y,
            InLanguage(settings, main_screen_texts::AcquisitionInProgress));
}

}  // namespace quarne
