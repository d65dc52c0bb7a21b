#include "acquisition/block_statistics.h"

#include <cmath>
#include <cstdlib>

namespace quarne {

namespace {

std::size_t ValueIndex(std::int16_t s) { return static_cast<std::uint8_t>(s); }

std::int16_t RoundedMean(std::span<const std::int16_t> block) {
  double sum = 0.0;
  for (const std::int16_t s : block) sum += s;
  return static_cast<std::int16_t>(std::lround(sum / static_cast<double>(block.size())));
}

void FindRange(BlockStatistics& stats) {
  for (std::int16_t v = 0; v <= 255; ++v) {
    if (stats.value_counts[static_cast<std::size_t>(v)] == 0) continue;
    if (v < stats.minimum) stats.minimum = v;
    if (v > stats.maximum) stats.maximum = v;
  }
}

}  // namespace

BlockStatistics MeasureBlock(std::span<const std::int16_t> block) {
  BlockStatistics stats;
  for (const std::int16_t s : block) ++stats.value_counts[ValueIndex(s)];
  stats.flux = RoundedMean(block);
  FindRange(stats);
  stats.midrange = static_cast<std::int16_t>(stats.minimum + (stats.maximum - stats.minimum + 1) / 2);
  stats.dispersion = static_cast<std::int16_t>(std::abs(stats.flux - stats.midrange));
  return stats;
}

}  // namespace quarne
