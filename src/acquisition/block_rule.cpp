#include "acquisition/block_rule.h"

#include <algorithm>

#include "acquisition/block_statistics.h"

namespace quarne {

namespace {

// A recording replayed to its end, or a receiver that falls silent, leaves the samples
// near 0 from some point of a block on (and one that comes back, up to some point): the
// step spreads the block as widely as a strong echo would. Such a run of silence at
// either end of the block is left out of the echo test, with the fall into it (or the
// rise out of it) that the interface's envelope takes; the test judges what was heard.
// Noise at the reference level never comes near 0; this many samples in a row there
// are silence.
constexpr std::int16_t SilentLevel = 2;
constexpr std::size_t ShortestSilence = 8;
// The envelope's fall to silence takes about ten samples; left out with a margin.
constexpr std::size_t FallSamples = 24;
// Fewer heard samples than this (some 0.4 s) are too few to judge.
constexpr std::size_t FewestHeardSamples = 32;

bool Silent(std::int16_t s) { return s <= SilentLevel; }

// The block without a run of silence at its start or its end, nor the step beside it.
std::span<const std::int16_t> HeardPart(std::span<const std::int16_t> block) {
  std::size_t first = 0;
  while (first < block.size() && Silent(block[first])) ++first;
  if (first < ShortestSilence) {
    first = 0;
  } else {
    first = std::min(block.size(), first + FallSamples);
  }
  std::size_t end = block.size();
  while (end > first && Silent(block[end - 1])) --end;
  if (block.size() - end < ShortestSilence) {
    end = block.size();
  } else {
    end = end > first + FallSamples ? end - FallSamples : first;
  }
  return block.subspan(first, end - first);
}

bool HeardAnEcho(std::span<const std::int16_t> block, const BlockStatistics& stats, std::int16_t threshold) {
  const std::span<const std::int16_t> heard = HeardPart(block);
  if (heard.size() == block.size()) return stats.dispersion > threshold;
  if (heard.size() < FewestHeardSamples) return false;
  return MeasureBlock(heard).dispersion > threshold;
}

}  // namespace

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
  // Only a block that reaches the silent level can hold silence.
  const bool echo = stats.minimum > SilentLevel ? stats.dispersion > threshold : HeardAnEcho(block, stats, threshold);
  if (echo) {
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
