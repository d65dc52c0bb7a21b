#pragma once
// Which of SDL's video drivers the window may use. Without a display SDL falls
// back to drivers that draw into memory (offscreen, dummy, evdev): the station
// would run with no window until killed.

#include <string_view>

namespace quarne {

// True for the drivers that put nothing on a screen.
bool VideoDriverShowsNothing(std::string_view driver);

// True when `requested` (SDL_VIDEODRIVER: one name or a comma-separated list)
// names `driver`, in any case.
bool VideoDriverRequested(std::string_view driver, std::string_view requested);

// The window may use `driver`: it shows something, or it was asked for by name.
bool VideoDriverAcceptable(std::string_view driver, std::string_view requested);

}  // namespace quarne
