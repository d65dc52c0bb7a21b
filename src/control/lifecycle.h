#pragma once
// The run lifecycle: one run after another (configuration, language, hour start,
// port, calibration, acquisition) until the orderly end.

#include "control/station_state.h"

namespace quarne {

enum class LifecycleStep { StartRun, RestartFromScratch, RestartForPort, ShutDown };

// The start-up, once the machine services run: the pointer hidden, no language
// chosen, the graphics mode, the main screen with its saved images.
void StartStation(StationState& state);

// Runs from the first run start to the end of the program; called once start-up is done.
[[noreturn]] void RunLifecycle(StationState& state);

// Each step ends by naming the step that follows.
LifecycleStep StartRun(StationState& state);
// Forgets the port and the language: the configuration becomes "*".
LifecycleStep RestartFromScratch(StationState& state);
// Keeps the language and asks for the port: the configuration becomes " ".
LifecycleStep RestartForPort(StationState& state);
// Raw file closed, exit screen, interface off, the hour written, the monthly report, exit 0.
[[noreturn]] void ShutDown(StationState& state);

}  // namespace quarne
