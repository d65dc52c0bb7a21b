#pragma once
// The Stop command's pause: the screen shows it stopped until it goes on or ends.

#include <optional>

#include "control/station_state.h"

namespace quarne {

// Until Start or a key (acquisition resumes: nothing), or Com or Quit.
std::optional<AcquisitionOutcome> Pause(StationState& state);

}  // namespace quarne
