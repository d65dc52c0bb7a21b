#pragma once
// The date above the chart, in the display language.

#include "station/day_texts.h"
#include "station/run_settings.h"

namespace quarne {

struct DosDate;  // machine/clock.h
// DateBanner for `date`: "Dimanche 05 Janvier 2003" in French, "Sunday junuary 05
// 2003" in English.
void BuildDateBanner(DayTexts& day, const RunSettings& settings, const DosDate& date);
// Clears the banner band and draws DateBanner centred, in black.
void DrawDateBanner(const DayTexts& day);

}  // namespace quarne
