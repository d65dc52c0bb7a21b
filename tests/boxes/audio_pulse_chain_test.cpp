// The sound-driven box's signal path: band-pass, envelope, noise floor and the
// converter's pulse rate.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boxes/audio_box.h"
#include "boxes/audio_pulse_chain.h"
#include "support/audio_fixtures.h"

namespace quarne {
namespace {

using testing::AddBurst;
using testing::AddSine;
using testing::PeakForSnr;
using testing::ToneBurst;
using testing::WhiteNoise;

constexpr double FloorRateHz = DefaultAudioFloorRateHz;

std::vector<std::uint64_t> EdgesOf(const std::vector<float>& sound, double rate_hz,
                                   AudioBand band = AudioBand{}) {
  AudioPulseChain chain(rate_hz, PulseChainSettings{band, FloorRateHz});
  std::vector<std::uint64_t> edges_us;
  chain.Process(sound.data(), sound.size(), [&](std::uint64_t edge_us) { edges_us.push_back(edge_us); });
  return edges_us;
}

// Pulses per second between two moments, as a multiple of the floor rate.
double RateShare(const std::vector<std::uint64_t>& edges_us, double from_s, double to_s) {
  std::size_t count = 0;
  for (const std::uint64_t edge_us : edges_us)
    if (edge_us >= from_s * 1e6 && edge_us < to_s * 1e6) ++count;
  return static_cast<double>(count) / (to_s - from_s) / FloorRateHz;
}

struct LevelCase {
  double sample_rate_hz;
  double noise_rms;
};

class AudioChainLevel : public ::testing::TestWithParam<LevelCase> {};

// The floor gives the floor rate whatever the sound card's level: the calibration
// then finds the same count at any input level.
TEST_P(AudioChainLevel, NoiseFloorGivesTheFloorRateAtAnyLevel) {
  const LevelCase level = GetParam();
  const std::vector<float> noise = WhiteNoise(14.0, level.sample_rate_hz, level.noise_rms, 7);
  const std::vector<std::uint64_t> edges_us = EdgesOf(noise, level.sample_rate_hz);
  EXPECT_NEAR(RateShare(edges_us, 3.0, 14.0), 1.0, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Levels, AudioChainLevel,
                         ::testing::Values(LevelCase{8000, 0.001}, LevelCase{8000, 0.03},
                                           LevelCase{8000, 0.5}, LevelCase{44100, 0.01},
                                           LevelCase{48000, 0.2}));

TEST(AudioChain, ASteadyToneGivesEvenlySpacedPulsesAtTheFloorRate) {
  std::vector<float> tone(8000 * 4, 0.0f);
  AddSine(tone, 8000, 1000, 0.3);
  const std::vector<std::uint64_t> edges_us = EdgesOf(tone, 8000);
  const double period_us = 1e6 / FloorRateHz;
  std::size_t checked = 0;
  for (std::size_t i = 1; i < edges_us.size(); ++i) {
    if (edges_us[i - 1] < 2'000'000) continue;
    EXPECT_NEAR(static_cast<double>(edges_us[i] - edges_us[i - 1]), period_us, 1.0) << "edge " << i;
    ++checked;
  }
  EXPECT_GT(checked, 15000u);
}

TEST(AudioChain, SilenceGivesNoPulseAndSoundBelowTheSilentFloorFew) {
  const std::vector<float> silence(8000 * 10, 0.0f);
  EXPECT_TRUE(EdgesOf(silence, 8000).empty());
  // -100 dBFS of hiss, well under the silent floor.
  const std::vector<float> hiss = WhiteNoise(10.0, 8000, 1e-5, 3);
  EXPECT_LT(RateShare(EdgesOf(hiss, 8000), 3.0, 10.0), 0.15);
}

TEST(AudioChain, ABurstRaisesTheRateWithinMillisecondsAndTheFloorStaysPut) {
  constexpr double RateHz = 8000, NoiseRms = 0.05;
  std::vector<float> sound = WhiteNoise(14.0, RateHz, NoiseRms, 11);
  AddBurst(sound, RateHz, ToneBurst{6.0, 2.0, PeakForSnr(20.0, NoiseRms, RateHz)});
  const std::vector<std::uint64_t> edges_us = EdgesOf(sound, RateHz);
  EXPECT_NEAR(RateShare(edges_us, 4.0, 6.0), 1.0, 0.05);
  EXPECT_GT(RateShare(edges_us, 6.0, 6.02), 1.3) << "the first 20 ms of the burst";
  EXPECT_NEAR(RateShare(edges_us, 6.1, 6.3), PeakRateFactor, 0.05) << "the converter's top";
  // Two seconds of a strong echo do not lift the floor: no dip after it.
  EXPECT_NEAR(RateShare(edges_us, 8.1, 10.0), 1.0, 0.05);
}

TEST(AudioChain, ALouderInputIsFollowedWithinSeconds) {
  constexpr double RateHz = 8000;
  std::vector<float> sound = WhiteNoise(24.0, RateHz, 0.01, 5);
  for (std::size_t i = static_cast<std::size_t>(10 * RateHz); i < sound.size(); ++i) sound[i] *= 10.0f;
  const std::vector<std::uint64_t> edges_us = EdgesOf(sound, RateHz);
  EXPECT_NEAR(RateShare(edges_us, 10.1, 10.5), PeakRateFactor, 0.05);
  EXPECT_NEAR(RateShare(edges_us, 18.0, 24.0), 1.0, 0.03);
}

struct ToneCase {
  const char* name;
  double frequency_hz;
  AudioBand band;
  double lowest_share, highest_share;
};

class AudioChainBand : public ::testing::TestWithParam<ToneCase> {};

// A steady tone 20 dB over the noise switched on: what the band lets through.
TEST_P(AudioChainBand, OnlyTheBandRaisesTheRate) {
  const ToneCase tone = GetParam();
  constexpr double RateHz = 8000, NoiseRms = 0.02;
  std::vector<float> sound = WhiteNoise(8.0, RateHz, NoiseRms, 9);
  std::vector<float> sine(sound.size() - static_cast<std::size_t>(5 * RateHz), 0.0f);
  AddSine(sine, RateHz, tone.frequency_hz, PeakForSnr(20.0, NoiseRms, RateHz));
  for (std::size_t i = 0; i < sine.size(); ++i) sound[static_cast<std::size_t>(5 * RateHz) + i] += sine[i];
  const double share = RateShare(EdgesOf(sound, RateHz, tone.band), 5.1, 5.6);
  EXPECT_GE(share, tone.lowest_share);
  EXPECT_LE(share, tone.highest_share);
}

INSTANTIATE_TEST_SUITE_P(
    Tones, AudioChainBand,
    ::testing::Values(ToneCase{"echo_tone", 1000, AudioBand{}, 3.0, PeakRateFactor + 0.01},
                      ToneCase{"mains_hum", 50, AudioBand{}, 0.9, 1.1},
                      ToneCase{"mains_hum_in_a_band_opened_for_it", 50, AudioBand{30, 3000}, 3.0,
                               PeakRateFactor + 0.01}),
    [](const ::testing::TestParamInfo<ToneCase>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace quarne
