#pragma once
// The language screen: French or English, by flag or by key.

#include "station/station_state.h"

namespace quarne {

// Ends with Language "FR" or "GB" (KeyCode 42 after a flag, the key's code after
// F or G); or, without a choice, with KeyCode 27, 45 or 16 (PortName " " after Quit).
void SelectLanguage(StationState& state);

}  // namespace quarne
