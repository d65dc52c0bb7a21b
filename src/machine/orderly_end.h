#pragma once
// An orderly end asked for from outside: the window's close button, SIGINT,
// SIGTERM, SIGHUP, or the headless script's `close`. Every waiting loop of the
// station looks at it once per pass and takes its Quit action.

namespace quarne {

void RequestOrderlyEnd();  // async-signal-safe: only sets a flag
bool OrderlyEndRequested();
void ClearOrderlyEnd();
// Routes SIGINT, SIGTERM and SIGHUP to RequestOrderlyEnd.
void InstallOrderlyEndSignals();

}  // namespace quarne
