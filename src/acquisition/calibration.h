#pragma once
// The search for the SamplingCount that puts the averaged signal near 127.

#include "control/station_state.h"

namespace quarne {

// Prepares the calibration screen, powers the interface, then searches from 128.
CalibrationOutcome FullCalibration(StationState& state);
// The same search on the current screen, with the interface already powered.
CalibrationOutcome Recalibration(StationState& state);

}  // namespace quarne
