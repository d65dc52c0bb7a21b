// The block rule on its own: blocks of samples in, what it found out; no screen, no files.

#include "acquisition/block_rule.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <utility>

namespace quarne {
namespace {

using Runs = std::initializer_list<std::pair<int, int>>;  // (count, value), 255 samples in all

std::array<std::int16_t, 255> BlockOf(Runs runs) {
  std::array<std::int16_t, 255> block{};
  std::size_t i = 0;
  for (const auto& [count, value] : runs)
    for (int n = 0; n < count; ++n) block.at(i++) = static_cast<std::int16_t>(value);
  EXPECT_EQ(i, block.size()) << "a block holds 255 samples";
  return block;
}

// Noise of +-4 around `level`, the same every time.
std::array<std::int16_t, 255> QuietBlockAt(int level) {
  std::array<std::int16_t, 255> block{};
  std::uint32_t noise = 2024;
  for (std::int16_t& s : block) {
    noise = noise * 1103515245u + 12345u;
    s = static_cast<std::int16_t>(level - 4 + static_cast<int>((noise >> 16) % 9));
  }
  return block;
}

// `block` with samples from .. to - 1 at `value`.
std::array<std::int16_t, 255> With(std::array<std::int16_t, 255> block, std::size_t from, std::size_t to, int value) {
  for (std::size_t i = from; i < to; ++i) block.at(i) = static_cast<std::int16_t>(value);
  return block;
}

// Noise, then the fall to silence as the interface's envelope gives it at a recording's end.
std::array<std::int16_t, 255> FadingOut() {
  std::array<std::int16_t, 255> block = With(QuietBlockAt(127), 100, 255, 0);
  const int fall[] = {100, 61, 38, 23, 14, 8, 6, 3, 2, 1, 1, 0, 0, 1};
  for (std::size_t i = 0; i < std::size(fall); ++i) block.at(100 + i) = static_cast<std::int16_t>(fall[i]);
  return block;
}

struct BlockCase {
  const char* name;
  std::array<std::int16_t, 255> block;
  int threshold;
  int flux, midrange, dispersion;
  bool echo, saturated, signal_lost;
};
void PrintTo(const BlockCase& c, std::ostream* out) { *out << c.name; }

class BlockRule : public ::testing::TestWithParam<BlockCase> {};

TEST_P(BlockRule, FindsWhatTheBlockHolds) {
  const BlockCase& c = GetParam();
  const BlockResult result = DecideBlock(c.block, static_cast<std::int16_t>(c.threshold));
  EXPECT_EQ(result.flux, c.flux);
  EXPECT_EQ(result.midrange, c.midrange);
  EXPECT_EQ(result.dispersion, c.dispersion);
  EXPECT_EQ(result.threshold, c.threshold);
  EXPECT_EQ(result.HasEcho(), c.echo);
  EXPECT_EQ(result.echo_count, c.echo ? 1u : 0u) << "the block rule counts a block once at most";
  EXPECT_EQ(result.saturated, c.saturated);
  EXPECT_EQ(result.recalibration_wanted, c.saturated) << "only a saturated block asks for a recalibration";
  EXPECT_EQ(result.signal_lost, c.signal_lost);
  if (c.echo) {
    const BlockEcho& echo = result.echoes[0];
    EXPECT_EQ(echo.start, 0);
    EXPECT_EQ(echo.end, 255) << "the echo is the whole block";
    EXPECT_EQ(echo.peak, result.maximum);
    EXPECT_EQ(echo.kind, EchoKind::Block);
  }
  int counted = 0;
  for (const std::uint16_t n : result.value_counts) counted += n;
  EXPECT_EQ(counted, 255);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, BlockRule,
    ::testing::Values(
        // Quiet noise: mean and midrange within a sample of each other.
        BlockCase{"quiet", QuietBlockAt(127), 10, 127, 127, 0, false, false, false},
        // One sample at 255 among the reference level: the midrange moves, the mean hardly.
        BlockCase{"strong ping", BlockOf({{254, 127}, {1, 255}}), 10, 128, 191, 63, true, false, false},
        // 254 at 100 and one at 100 + 2d: dispersion d, held against the threshold strictly.
        BlockCase{"at the threshold", BlockOf({{254, 100}, {1, 120}}), 10, 100, 110, 10, false, false, false},
        BlockCase{"one above it", BlockOf({{254, 100}, {1, 122}}), 10, 100, 111, 11, true, false, false},
        BlockCase{"threshold 0, dispersion 1", BlockOf({{254, 100}, {1, 102}}), 0, 100, 101, 1, true, false, false},
        BlockCase{"threshold 25, dispersion 25", BlockOf({{254, 100}, {1, 150}}), 25, 100, 125, 25, false, false, false},
        // A block the echo fills: no spread left, no echo, and a recalibration asked for.
        BlockCase{"saturated", BlockOf({{255, 255}}), 10, 255, 255, 0, false, true, false},
        // Mean 254.502 rounds to 255; 254.498 does not.
        BlockCase{"just saturated", BlockOf({{127, 254}, {128, 255}}), 10, 255, 255, 0, false, true, false},
        BlockCase{"just below saturation", BlockOf({{128, 254}, {127, 255}}), 10, 254, 255, 1, false, false, false},
        // Not one pulse: the signal is lost, whatever the threshold.
        BlockCase{"signal lost", BlockOf({{255, 0}}), 0, 0, 0, 0, false, false, true},
        // A single pulse in the block is a signal, however faint.
        BlockCase{"one pulse", BlockOf({{254, 0}, {1, 1}}), 10, 0, 1, 1, false, false, false},
        // The signal stops (a recording at its end) or comes back: the step to or from
        // silence spreads the block, but what was heard holds no echo.
        BlockCase{"the signal ends", With(QuietBlockAt(127), 200, 255, 0), 10, 100, 66, 34, false, false, false},
        BlockCase{"the signal fades out", FadingOut(), 10, 51, 66, 15, false, false, false},
        BlockCase{"the signal comes back", With(QuietBlockAt(127), 0, 60, 0), 10, 97, 66, 31, false, false, false},
        BlockCase{"a ping, then the end", With(With(QuietBlockAt(127), 100, 101, 255), 200, 255, 0), 10, 100, 128, 28,
                  true, false, false},
        BlockCase{"the end after a few samples", With(QuietBlockAt(127), 20, 255, 0), 10, 10, 66, 56, false, false, false},
        // A 0 or a few among the noise are no silence: the block is judged whole.
        BlockCase{"a few zeros", With(QuietBlockAt(127), 248, 255, 0), 10, 124, 66, 58, true, false, false}));

}  // namespace
}  // namespace quarne
