#pragma once
// The calibration search's window and level. Owned by acquisition/calibration.

#include <cstdint>

namespace quarne {

struct CalibrationSearchState {
  double CalibrationLevel = 0.0;
  std::int16_t CalibrationWindow = 5;
  bool FineAdjust = false;
  std::int16_t CalibrationWindowSamples = 0;
  double CalibrationWindowSum = 0.0;
};

}  // namespace quarne
