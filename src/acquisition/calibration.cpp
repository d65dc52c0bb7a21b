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

void StartCalibrationSearch(StationState& state) {
  state.settings.SamplingCount = StartCount;
  state.calibration.CalibrationWindowSum = 0.0;
  state.calibration.CalibrationWindowSamples = 0;
  state.calibration.CalibrationLevel = 0.0;
  state.calibration.CalibrationWindow = CoarseWindow;
  state.calibration.FineAdjust = false;
}

void AddCalibrationSample(StationState& state, std::int16_t s) {
  state.calibration.CalibrationWindowSum += s;
  ++state.sampling.SampleIndex;
  ++state.calibration.CalibrationWindowSamples;
}

bool CalibrationWindowComplete(const StationState& state) {
  return state.calibration.CalibrationWindowSamples > state.calibration.CalibrationWindow;
}

bool AdjustSamplingCount(StationState& state) {
  state.calibration.CalibrationLevel = state.calibration.CalibrationWindowSum / state.calibration.CalibrationWindow + 1.0;
  const double level = state.calibration.CalibrationLevel;
  if (state.settings.SamplingCount >= HardLimit) return false;
  if (state.settings.SamplingCount >= WeakSignalCount && level <= WeakSignalLevel) return false;
  if (level <= LowLimit && !state.calibration.FineAdjust && state.settings.SamplingCount > WeakSignalCount) {
    state.settings.SamplingCount += CoarseBoost;
  }
  if (level <= LowLimit) state.settings.SamplingCount += LowStep;
  if (level > LowLimit && level <= FineEntryLimit) {
    state.settings.SamplingCount += FineStep;
    state.calibration.CalibrationWindow = FineWindow;
    state.calibration.FineAdjust = true;
  }
  if (level > OvershootLimit) {
    state.settings.SamplingCount -= OvershootStep;
    state.calibration.CalibrationWindow = CoarseWindow;
    state.calibration.FineAdjust = false;
  }
  if (state.settings.SamplingCount < 0.0) return false;
  state.settings.SamplingCount += Creep;
  state.calibration.CalibrationWindowSum = 0.0;
  state.calibration.CalibrationWindowSamples = 0;
  return true;
}

bool CalibrationSearchDone(const StationState& state) {
  return state.calibration.FineAdjust && state.calibration.CalibrationLevel > FineEntryLimit && state.calibration.CalibrationLevel < StopBandTop;
}

CalibrationFailure CalibrationFailureOf(const StationState& state) {
  if (!(state.settings.SamplingCount <= HighestCalibratedCount)) return CalibrationFailure::DamagedCount;
  if (state.settings.SamplingCount < 0.0) return CalibrationFailure::TooStrong;
  if (state.calibration.CalibrationLevel <= WeakSignalLevel) return CalibrationFailure::NoSignal;
  return CalibrationFailure::TooWeak;
}

}  // namespace quarne
