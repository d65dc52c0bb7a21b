#pragma once
// The language screen: French or English, by flag or by key.

#include "station/input_state.h"
#include "station/run_settings.h"

namespace quarne {

// Ends with Language "FR" or "GB" (KeyCode 42 after a flag, the key's code after
// F or G); or, without a choice, with KeyCode 27, 45 or 16 (PortName " " after Quit).
void SelectLanguage(RunSettings& settings, InputState& input);

}  // namespace quarne
