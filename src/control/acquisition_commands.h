#pragma once
// The commands tested between two samples, against one pointer poll and KeyCode.

#include <optional>

#include "control/station_state.h"

namespace quarne {

// Reset, Quit, recording switch, threshold up, threshold down, Com, Stop, in that
// order; an orderly end asked from outside acts as Quit before them.
std::optional<AcquisitionOutcome> AcquisitionCommands(StationState& state);

// Backs up and restarts the day file; the loop then ends with Restart.
void ResetCommand(StationState& state);
void ThresholdUp(StationState& state);
void ThresholdDown(StationState& state);
// The RAW box: recording switched on or off, the indicator and the configuration with it.
void SwitchRawRecording(StationState& state);

}  // namespace quarne
