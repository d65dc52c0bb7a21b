#pragma once
// The last block's figures as the echo rule left them. Owned by control/block_analysis,
// from acquisition/'s statistics and rule; the readouts show them.

#include <cstdint>

#include "station/short_text.h"

namespace quarne {

struct BlockFigures {
  std::int16_t Flux = 0;
  std::int16_t SampleMin = 0;
  std::int16_t SampleMax = 0;
  std::int16_t Midrange = 0;
  std::int16_t Dispersion = 0;
  ShortText FluxText;
  bool RecalibrationRequest = false;
};

}  // namespace quarne
