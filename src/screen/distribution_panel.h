#pragma once
// The distribution panel of the last block: a yellow bar per sample value, the flux
// in light red and the midrange in cyan.

#include <cstdint>
#include <span>

namespace quarne {

// `value_counts[v]` samples of value v for each v drawn (2 pixels a sample, at most
// 52 samples high); cyan is left current.
void DrawDistributionPanel(std::span<const std::uint16_t> value_counts, int flux, int midrange);

}  // namespace quarne
