#include "screen/signal_trace.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"

namespace quarne {

void PlotSample(SamplingState& sampling, std::int16_t s) {
  Line(TraceOrigin.x + sampling.PreviousIndex, TraceOrigin.y + sampling.PreviousValue, TraceOrigin.x + sampling.SampleIndex,
       TraceOrigin.y + s);
  sampling.PreviousIndex = sampling.SampleIndex;
  sampling.PreviousValue = s;
}

void ClearTracePanel() { PutImage(TraceOrigin.x, TraceOrigin.y, Images().TracePanelImage); }

void DrawReferenceLine(const SamplingState& sampling) {
  SetColor(Cyan);
  Line(TraceOrigin.x, TraceOrigin.y + ReferenceLevel, TraceOrigin.x + sampling.BlockLength,
       TraceOrigin.y + ReferenceLevel);
}

void DrawReferenceLegend(const RunSettings& settings, const SamplingState& sampling) {
  SetColor(Black);
  OutTextXY(TraceOrigin.x + sampling.BlockLength + ReferenceLegendGap, ReferenceLegendY,
            InLanguage(settings, main_screen_texts::ReferenceLegend));
}

void DrawAcquisitionMessage(const RunSettings& settings) {
  SetColor(White);
  OutTextXY(AcquisitionMessageAt.x, AcquisitionMessageAt.y, InLanguage(settings, main_screen_texts::AcquisitionInProgress));
}

}  // namespace quarne
