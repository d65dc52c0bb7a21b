#include "acquisition/block_rule.h"

#include "acquisition/block_statistics.h"

namespace quarne {

BlockResult DecideBlock(std::span<const std::int16_t> block, std::int16_t threshold) {
  const BlockStatistics stats = MeasureBlock(block);
  BlockResult result;
  result.value_counts = stats.value_counts;
  result.flux = stats.flux;
  result.minimum = stats.minimum;
  result.maximum = stats.maximum;
  result.midrange = stats.midrange;
  result.dispersion = stats.dispersion;
  result.threshold = threshold;
  if (stats.dispersion > threshold) {
    result.echoes[0] = {0, static_cast<std::int32_t>(block.size()), stats.maximum, EchoKind::Block};
    result.echo_count = 1;
  }
  result.saturated = stats.flux >= SaturatedFlux;
  // A midrange of 0 needs a maximum of 0: the whole block was 0.
  result.signal_lost = stats.flux == 0 && stats.midrange == 0;
  result.recalibration_wanted = result.saturated;
  return result;
}

}  // namespace quarne
