#pragma once
// The date above the chart, in the display language.

#include "station/station_state.h"

namespace quarne {

struct DosDate;  // machine/clock.h
// DateBanner for `date`: "Dimanche 05 Janvier 2003" in French, "Sunday junuary 05
// 2003" in English.
void BuildDateBanner(StationState& state, const DosDate& date);
// Clears the banner band and draws DateBanner centred, in black.
void DrawDateBanner(const StationState& state);

}  // namespace quarne
