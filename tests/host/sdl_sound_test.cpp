/*
 * Checks the square-wave generator for pitch, level, continuity between buffers and silence at
 * zero hertz.
 */
#include "host/sdl_sound.h"

#include <gtest/gtest.h>

#include <vector>

namespace quarne {
namespace {

// Compares neighbouring samples, so a 0 between low and high would hide a rise. An empty vector
// gives 0, as the loop starts at 1.
int RisingEdges(const std::vector<std::int16_t>& samples) {
  int edges = 0;
  for (std::size_t i = 1; i < samples.size(); ++i)
    if (samples[i - 1] < 0 && samples[i] > 0) ++edges;
  return edges;
}

TEST(FillSquareWave, GivesTheFrequencyAtAModestLevel) {
  std::vector<std::int16_t> second(48000);
  double phase = 0.0;
  FillSquareWave(second, 1000, 48000, phase);
  // 1000 periods, the first starting high: 999 rises from low to high within the second.
  EXPECT_EQ(RisingEdges(second), 999);
  for (const std::int16_t sample : second) EXPECT_EQ(std::abs(sample), SquareWaveAmplitude);
  EXPECT_LE(SquareWaveAmplitude, 32767 / 2);
}

TEST(FillSquareWave, ContinuesAcrossBuffersWithoutAJump) {
  // A period is 48 samples, and 1234 is 25 periods and 34 samples, so the split falls inside a
  // period and the second buffer matches only if the phase is carried over.
  std::vector<std::int16_t> whole(4800), first(1234), second(4800 - 1234);
  double whole_phase = 0.0, split_phase = 0.0;
  FillSquareWave(whole, 1000, 48000, whole_phase);
  FillSquareWave(first, 1000, 48000, split_phase);
  FillSquareWave(second, 1000, 48000, split_phase);
  first.insert(first.end(), second.begin(), second.end());
  EXPECT_EQ(first, whole);
}

TEST(FillSquareWave, ZeroHertzIsSilence) {
  // The buffer starts at 77 so that silence has to be written, not merely left there.
  std::vector<std::int16_t> samples(512, 77);
  double phase = 0.25;
  FillSquareWave(samples, 0, 48000, phase);
  for (const std::int16_t sample : samples) EXPECT_EQ(sample, 0);
  EXPECT_EQ(phase, 0.25);
}

}  // namespace
}  // namespace quarne
