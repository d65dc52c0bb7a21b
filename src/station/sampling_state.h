#pragma once
// The interface's last sample and the status tallies it was counted from. Owned by
// acquisition/sampling.

#include <array>
#include <cstdint>

namespace quarne {

struct SamplingState {
  double PollCounter = 0.0;
  std::array<std::uint16_t, 256> StatusTally{};
  std::int16_t Sample = 0;
};

}  // namespace quarne
