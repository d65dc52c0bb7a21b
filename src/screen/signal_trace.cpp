#include "screen/signal_trace.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"

namespace quarne {

void PlotSample(StationState& state, std::int16_t s) {
  Line(TraceOrigin.x + state.PreviousIndex, TraceOrigin.y + state.PreviousValue, TraceOrigin.x + state.SampleIndex,
       TraceOrigin.y + s);
  state.PreviousIndex = state.SampleIndex;
  state.PreviousValue = s;
}

void ClearTracePanel() {
  PutImage(TraceOrigin.x, TraceOrigin.y, Images().TracePanelImage);
  SetColor(LightGreen);
}

void DrawReferenceLine(const StationState& state) {
  SetColor(Cyan);
  Line(TraceOrigin.x, TraceOrigin.y + ReferenceLevel, TraceOrigin.x + state.BlockLength,
       TraceOrigin.y + ReferenceLevel);
}

void DrawReferenceLegend(const StationState& state) {
  SetColor(Black);
  OutTextXY(TraceOrigin.x + state.BlockLength + ReferenceLegendGap, ReferenceLegendY,
            InLanguage(state, main_screen_texts::ReferenceLegend));
}

void DrawAcquisitionMessage(const StationState& state) {
  SetColor(White);
  OutTextXY(AcquisitionMessageAt.x, AcquisitionMessageAt.y, InLanguage(state, main_screen_texts::AcquisitionInProgress));
}

}  // namespace quarne
