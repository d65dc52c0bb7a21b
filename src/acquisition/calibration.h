#pragma once
// The search for the SamplingCount that puts the averaged signal near 127: its steps
// on the search's record and the sampling count, without drawing. A window of samples
// is averaged, the count adjusted, and the search ends in the band just above the
// reference level.

#include <cstdint>

#include "station/calibration_search_state.h"

namespace quarne {

// Above this no search ends: its hard limit and one window's largest step. A stored
// count beyond it can only come from a damaged configuration.
constexpr double HighestCalibratedCount = 60000.0 + 1000.0 + 100.0 + 1.0;

// The count back to 128 and a fresh coarse window.
void StartCalibrationSearch(CalibrationSearchState& calibration, double& sampling_count);
// A calibration sample joins the window.
void AddCalibrationSample(CalibrationSearchState& calibration, std::int16_t s);
bool CalibrationWindowComplete(const CalibrationSearchState& calibration);
// The controller's step at the end of a window: the window's level, the count
// adjusted and the window emptied. False when the search has failed.
bool AdjustSamplingCount(CalibrationSearchState& calibration, double& sampling_count);
// Fine adjustment and the level between 130 and 135.
bool CalibrationSearchDone(const CalibrationSearchState& calibration);

// Why a calibration failed, read from the search and the count it left: hardly a pulse at a count
// that hears any box; a level that stays low up to the hard limit; a level too high
// even at the fewest readings; or a stored count that no search gives.
enum class CalibrationFailure { NoSignal, TooWeak, TooStrong, DamagedCount };
CalibrationFailure CalibrationFailureOf(const CalibrationSearchState& calibration, double sampling_count);

}  // namespace quarne
