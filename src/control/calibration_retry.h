#pragma once
// A failed calibration with nobody at the keyboard. Where the window shows the
// interface error screen and waits for a key, the cause is logged, the station waits
// 1, 2, 4, ... up to 30 minutes of the backend's time, and calibrates again; a
// calibration that succeeds starts the doubling afresh.

#include "control/lifecycle.h"
#include "control/station_state.h"

namespace quarne {

constexpr int LongestRetryWaitMinutes = 30;

// The wait after the `failures_in_a_row`-th failure in a row (from 1).
int RetryWaitMinutes(int failures_in_a_row);

// The hour's count so far written when acquisition was under way (a recalibration
// failed); QNC.CFG keeps port, threshold and language but loses its sampling count, so
// that the next run start calibrates, and so does a start after a power cut; the error
// screen drawn in memory; then the wait, the watchdog fed. StartRun after it, ShutDown
// when an orderly end came during it.
LifecycleStep RetryCalibrationLater(StationState& state, bool recalibration);
void CalibrationSucceeded();

}  // namespace quarne
