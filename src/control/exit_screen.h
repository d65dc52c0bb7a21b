#pragma once
// The text-mode screen the program leaves behind at its orderly end.

namespace quarne {

// Yellow on blue: the farewell line, the support address, and the credit line in grey.
void ShowExitScreen();

}  // namespace quarne
