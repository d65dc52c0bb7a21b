#pragma once
// The calibration as the station runs it: samples drawn in red while the search
// adjusts SamplingCount, until it is done, fails, or is ended by a key.

#include "control/station_state.h"

namespace quarne {

// Prepares the calibration screen, powers the interface, then searches from 128.
CalibrationOutcome FullCalibration(StationState& state);
// The same search on the current screen, with the interface already powered.
CalibrationOutcome Recalibration(StationState& state);

}  // namespace quarne
