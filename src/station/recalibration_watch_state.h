#pragma once
// After every calibration: how many more blocks at the reference level end the watch,
// how many blocks in a row sat far below it, and whether the calibration watched was a
// run's first (not a recalibration). Owned by control/.

#include <cstdint>

namespace quarne {

struct RecalibrationWatchState {
  std::int16_t RecalibrationWatchBlocks = 0;
  std::int16_t LowFluxBlocks = 0;
  bool WatchingFirstCalibration = false;
};

}  // namespace quarne
