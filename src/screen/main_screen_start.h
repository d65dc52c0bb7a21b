#pragma once
// The main screen as the station opens it, and as a run starts afresh on it. The
// comment of each operation names the colour it leaves current.

namespace quarne {

// The pointer hidden, graphics mode on, the screen blue, then the main screen built
// over it.
void OpenMainScreen();  // white
// After a reset: the reset button raised again, the pointer shown, and the status
// band's label and message and the date banner's text painted out.
void ClearMainScreenForFreshStart();  // light grey
// Before the port is asked again: the pointer hidden and the status line cleared.
void ClearStatusLineForPortRestart();  // light grey

}  // namespace quarne
