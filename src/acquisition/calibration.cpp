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
  state.SamplingCount = StartCount;
  state.CalibrationWindowSum = 0.0;
  state.CalibrationWindowSamples = 0;
  state.CalibrationLevel = 0.0;
  state.CalibrationWindow = CoarseWindow;
  state.FineAdjust = false;
}

void AddCalibrationSample(StationState& state, std::int16_t s) {
  state.CalibrationWindowSum += s;
  ++state.SampleIndex;
  ++state.CalibrationWindowSamples;
}

bool CalibrationWindowComplete(const StationState& state) {
  return state.CalibrationWindowSamples > state.CalibrationWindow;
}

bool AdjustSamplingCount(StationState& state) {
  state.CalibrationLevel = state.CalibrationWindowSum / state.CalibrationWindow + 1.0;
  const double level = state.CalibrationLevel;
  if (state.SamplingCount >= HardLimit) return false;
  if (state.SamplingCount >= WeakSignalCount && level <= WeakSignalLevel) return false;
  if (level <= LowLimit && !state.FineAdjust && state.SamplingCount > WeakSignalCount) {
    state.SamplingCount += CoarseBoost;
  }
  if (level <= LowLimit) state.SamplingCount += LowStep;
  if (level > LowLimit && level <= FineEntryLimit) {
    state.SamplingCount += FineStep;
    state.CalibrationWindow = FineWindow;
    state.FineAdjust = true;
  }
  if (level > OvershootLimit) {
    state.SamplingCount -= OvershootStep;
    state.CalibrationWindow = CoarseWindow;
    state.FineAdjust = false;
  }
  if (state.SamplingCount < 0.0) return false;
  state.SamplingCount += Creep;
  state.CalibrationWindowSum = 0.0;
  state.CalibrationWindowSamples = 0;
  return true;
}

bool CalibrationSearchDone(const StationState& state) {
  return state.FineAdjust && state.CalibrationLevel > FineEntryLimit && state.CalibrationLevel < StopBandTop;
}

CalibrationFailure CalibrationFailureOf(const StationState& state) {
  if (!(state.SamplingCount <= HighestCalibratedCount)) return CalibrationFailure::DamagedCount;
  if (state.SamplingCount < 0.0) return CalibrationFailure::TooStrong;
  if (state.CalibrationLevel <= WeakSignalLevel) return CalibrationFailure::NoSignal;
  return CalibrationFailure::TooWeak;
}

}  // namespace quarne
