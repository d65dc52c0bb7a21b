#pragma once
// The service backend (--service): real time and the system's clock with no window
// and no one at the keyboard. The screen is drawn in memory as in the window, only
// never shown; every wait sleeps, and an orderly end (SIGTERM) cuts a wait short.

#include <memory>

#include "machine/backend.h"

namespace quarne {

// The longest sleep before an orderly end is looked at again.
constexpr std::uint32_t ServiceWakeIntervalMs = 100;

std::unique_ptr<PlatformBackend> MakeServiceBackend();

}  // namespace quarne
