#pragma once
// The block rule: a block of samples holds an echo when its dispersion (the distance
// between its mean and the middle of its range) is above the threshold. Pure: it
// reads the samples and draws or writes nothing.

#include <cstdint>
#include <span>

#include "station/block_result.h"

namespace quarne {

// A mean this high fills the sample range: the sampling count must be found again.
constexpr std::int16_t SaturatedFlux = 255;

// Samples are values 0..255; the block is not empty. `threshold` is the user's 0..25.
BlockResult DecideBlock(std::span<const std::int16_t> block, std::int16_t threshold);

}  // namespace quarne
