#pragma once
// The text-mode screen the program leaves behind at its orderly end.

#include <string_view>

#include "station/run_settings.h"

namespace quarne {

// Yellow on blue: the farewell line, where the README is (`readme`, in the station's
// language), and the credit line in grey. A path too long for the row after the lead
// goes whole to the row below, shortened to the screen's width if need be.
// Graphics mode off, the screen handed back to the backend, before the exit screen.
void CloseScreen();

void ShowExitScreen(const RunSettings& settings, std::string_view readme);

}  // namespace quarne
