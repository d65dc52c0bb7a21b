#include "acquisition/calibration.h"

namespace quarne {

namespace {

// The search's constants, all compared as floating-point numbers.
constexpr double StartCount = 128.0;
constexpr double HardLimit = 60000.0;
constexpr double WeakSignalCount = 30000.0;
constexpr double WeakSignalLevel = 10.0;
constexpr double LowLimit = 125.0;
constexpr double FineEntryLimit = 130.0;
constexpr double StopBandTop = 135.0;
constexpr double OvershootLimit = 150.0;
constexpr double CoarseBoost = 1000.0;
constexpr double LowStep = 100.0;
constexpr double FineStep = 10.0;
constexpr double OvershootStep = 2000.0;
constexpr double Creep = 1.0;
constexpr std::int16_t CoarseWindow = 5;
constexpr std::int16_t FineWindow = 29;

}  // namespace

void StartCalibrationSearch(CalibrationSearchState& calibration, double& sampling_count) {
  sampling_count = StartCount;
  calibration.CalibrationWindowSum = 0.0;
  calibration.CalibrationWindowSamples = 0;
  calibration.CalibrationLevel = 0.0;
  calibration.CalibrationWindow = CoarseWindow;
  calibration.FineAdjust = false;
}

void AddCalibrationSample(CalibrationSearchState& calibration, std::int16_t s) {
  calibration.CalibrationWindowSum += s;
  ++calibration.CalibrationWindowSamples;
}

bool CalibrationWindowComplete(const CalibrationSearchState& calibration) {
  return calibration.CalibrationWindowSamples > calibration.CalibrationWindow;
}

bool AdjustSamplingCount(CalibrationSearchState& calibration, double& sampling_count) {
  calibration.CalibrationLevel = calibration.CalibrationWindowSum / calibration.CalibrationWindow + 1.0;
  const double level = calibration.CalibrationLevel;
  if (sampling_count >= HardLimit) return false;
  if (sampling_count >= WeakSignalCount && level <= WeakSignalLevel) return false;
  if (level <= LowLimit && !calibration.FineAdjust && sampling_count > WeakSignalCount) {
    sampling_count += CoarseBoost;
  }
  if (level <= LowLimit) sampling_count += LowStep;
  if (level > LowLimit && level <= FineEntryLimit) {
    sampling_count += FineStep;
    calibration.CalibrationWindow = FineWindow;
    calibration.FineAdjust = true;
  }
  if (level > OvershootLimit) {
    sampling_count -= OvershootStep;
    calibration.CalibrationWindow = CoarseWindow;
    calibration.FineAdjust = false;
  }
  if (sampling_count < 0.0) return false;
  sampling_count += Creep;
  calibration.CalibrationWindowSum = 0.0;
  calibration.CalibrationWindowSamples = 0;
  return true;
}

bool CalibrationSearchDone(const CalibrationSearchState& calibration) {
  return calibration.FineAdjust && calibration.CalibrationLevel > FineEntryLimit &&
         calibration.CalibrationLevel < StopBandTop;
}

CalibrationFailure CalibrationFailureOf(const CalibrationSearchState& calibration, double sampling_count) {
  if (!(sampling_count <= HighestCalibratedCount)) return CalibrationFailure::DamagedCount;
  if (sampling_count < 0.0) return CalibrationFailure::TooStrong;
  if (calibration.CalibrationLevel <= WeakSignalLevel) return CalibrationFailure::NoSignal;
  return CalibrationFailure::TooWeak;
}

}  // namespace quarne
