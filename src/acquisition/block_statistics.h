#pragma once
// What a block of samples says about the signal: its mean (the flux), the middle of
// its range, and how far apart the two are (the dispersion the echo test compares).

#include <array>
#include <cstdint>
#include <span>

namespace quarne {

struct BlockStatistics {
  std::array<std::uint16_t, 256> value_counts{};  // how many samples have each value
  std::int16_t flux = 0;                           // the mean, rounded half away from zero
  std::int16_t minimum = 255, maximum = 0;
  std::int16_t midrange = 0;                       // minimum + (range + 1) / 2
  std::int16_t dispersion = 0;                     // |flux - midrange|
};

// Samples are values 0..255; the block is not empty.
BlockStatistics MeasureBlock(std::span<const std::int16_t> block);

}  // namespace quarne
