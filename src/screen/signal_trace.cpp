#include "screen/signal_trace.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"

namespace quarne {

void PlotSample(StationState& state, std::int16_t s) {
  Line(TraceOrigin.x + state.sampling.PreviousIndex, TraceOrigin.y + state.sampling.PreviousValue, TraceOrigin.x + state.sampling.SampleIndex,
       TraceOrigin.y + s);
  state.sampling.PreviousIndex = state.sampling.SampleIndex;
  state.sampling.PreviousValue = s;
}

void ClearTracePanel() { PutImage(TraceOrigin.x, TraceOrigin.y, Images().TracePanelImage); }

void DrawReferenceLine(const StationState& state) {
  SetColor(Cyan);
  Line(TraceOrigin.x, TraceOrigin.y + ReferenceLevel, TraceOrigin.x + state.sampling.BlockLength,
       TraceOrigin.y + ReferenceLevel);
}

void DrawReferenceLegend(const StationState& state) {
  SetColor(Black);
  OutTextXY(TraceOrigin.x + state.sampling.BlockLength + ReferenceLegendGap, ReferenceLegendY,
            InLanguage(state, main_screen_texts::ReferenceLegend));
}

void DrawAcquisitionMessage(const StationState& state) {
  SetColor(White);
  OutTextXY(AcquisitionMessageAt.x, AcquisitionMessageAt.y, InLanguage(state, main_screen_texts::AcquisitionInProgress));
}

}  // namespace quarne
