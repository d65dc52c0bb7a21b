// The station's own calibration and echo detection on WAV replays, in the headless
// driver's virtual time: the sound-driven box must serve them as the hardware box does.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "control/block_analysis.h"
#include "control/calibration_run.h"
#include "acquisition/sampling.h"
#include "control/sample_acquisition.h"
#include "control/station_state.h"
#include "boxes/audio_box.h"
#include "support/audio_fixtures.h"
#include "machine/backend.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::AddBurst;
using testing::AddSine;
using testing::PeakForSnr;
using testing::TempFolder;
using testing::ToneBurst;
using testing::WavBytes;
using testing::WhiteNoise;
using testing::WriteBytes;

constexpr double WavRateHz = 8000;
constexpr double NoiseRms = 0.03;  // about -30 dBFS
// Four microseconds a read: a quarter of the reads for the same sample length.
constexpr const char* QuickReads = ",read-us=4";
constexpr double LongestBlockS = 4.0;

struct BlockSpan {
  double start_s = 0.0, end_s = 0.0;  // box time
  bool echo = false;
  int dispersion = 0;
};

double BoxSeconds(double power_on_s) { return Backend().NowMicroseconds() / 1e6 - power_on_s; }

// One block acquired and analysed as the loop does it, in box time.
BlockSpan AcquireBlock(StationState& state, double power_on_s) {
  BlockSpan block;
  block.start_s = BoxSeconds(power_on_s);
  while (!AcquireSample(state)) {
  }
  block.end_s = BoxSeconds(power_on_s);
  const int echoes_before = state.hour.EchoCount;
  AnalyseBlock(state);
  block.echo = state.hour.EchoCount > echoes_before;
  block.dispersion = state.block.Dispersion;
  ResetTrace(state);
  return block;
}

struct StationReplay {
  CalibrationOutcome outcome = CalibrationOutcome::Failed;
  double sampling_count = 0.0;
  double calibrated_at_s = 0.0;
  std::vector<BlockSpan> blocks;
  int echo_count = 0;
};

class AudioStation : public ::testing::Test {
 protected:
  AudioStation() : folder_(true) {}

  // Calibrates on `sound`, then acquires blocks while they end before `until_s` of
  // box time (past the file's end, the silence would end in an echo of its own).
  StationReplay Replay(const std::vector<float>& sound, const std::string& keys, double until_s) {
    WriteBytes(folder_ / "sound.wav", WavBytes(sound, static_cast<std::uint32_t>(WavRateHz)));
    testing::FreshHeadlessMachine();
    std::string error;
    auto box = MakeAudioBoxBackend("sound.wav" + keys, true, error);
    EXPECT_NE(box, nullptr) << error;
    InstallSerialBackend(1, std::move(box));

    StationState state = testing::StationOnCom1();
    const double power_on_s = BoxSeconds(0.0);
    StationReplay replay;
    replay.outcome = FullCalibration(state);
    replay.sampling_count = state.settings.SamplingCount;
    replay.calibrated_at_s = BoxSeconds(power_on_s);
    if (replay.outcome != CalibrationOutcome::Done) return replay;

    state.hour.EchoCount = 0;
    ResetTrace(state);
    while (BoxSeconds(power_on_s) + LongestBlockS < until_s) replay.blocks.push_back(AcquireBlock(state, power_on_s));
    replay.echo_count = state.hour.EchoCount;
    return replay;
  }

  TempFolder folder_;
};

struct LevelCase {
  const char* name;
  double noise_rms;
};

class AudioStationLevel : public AudioStation, public ::testing::WithParamInterface<LevelCase> {};

// The count that puts the floor at 127 is found whatever the sound card's level,
// and it is about the simulated box's.
TEST_P(AudioStationLevel, CalibrationEndsDoneWithTheSameCountAtAnyInputLevel) {
  const StationReplay replay = Replay(WhiteNoise(60.0, WavRateHz, GetParam().noise_rms, 31), "", 0.0);
  ASSERT_EQ(replay.outcome, CalibrationOutcome::Done);
  EXPECT_GT(replay.sampling_count, 11000);
  EXPECT_LT(replay.sampling_count, 14500);
}

INSTANTIATE_TEST_SUITE_P(Levels, AudioStationLevel,
                         ::testing::Values(LevelCase{"quiet_minus_60_dBFS", 0.001},
                                           LevelCase{"normal_minus_30_dBFS", 0.03},
                                           LevelCase{"loud_minus_6_dBFS", 0.5}),
                         [](const ::testing::TestParamInfo<LevelCase>& param_info) {
                           return std::string(param_info.param.name);
                         });

TEST_F(AudioStation, SilenceFailsTheCalibrationAsASignalTooWeak) {
  const StationReplay replay = Replay(std::vector<float>(static_cast<std::size_t>(60 * WavRateHz), 0.0f),
                                      QuickReads, 0.0);
  EXPECT_EQ(replay.outcome, CalibrationOutcome::Failed);
  // The weak-signal failure: the count climbed to 30000 with no level at all.
  EXPECT_GE(replay.sampling_count, 30000);
  EXPECT_LT(replay.sampling_count, 60000);
}

// Bursts shaped like echoes, from 60 s on: 1000 Hz, 0.2 to 2 s, 6 to 25 dB over the noise.
std::vector<ToneBurst> EchoBursts(double from_s, double to_s, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> gap_s(8.0, 20.0), snr_db(6.0, 25.0), log_duration(std::log(0.2), std::log(2.0));
  std::vector<ToneBurst> bursts;
  for (double start_s = from_s + gap_s(random); start_s < to_s; start_s += gap_s(random))
    bursts.push_back(ToneBurst{start_s, std::exp(log_duration(random)), PeakForSnr(snr_db(random), NoiseRms, WavRateHz)});
  return bursts;
}

bool Overlaps(const BlockSpan& block, const ToneBurst& burst) {
  return block.start_s < burst.start_s + burst.duration_s && burst.start_s < block.end_s;
}

TEST_F(AudioStation, EchoesCountedMatchTheBurstsInjected) {
  constexpr double LengthS = 600.0, FirstBurstS = 60.0;
  std::vector<float> sound = WhiteNoise(LengthS, WavRateHz, NoiseRms, 41);
  const std::vector<ToneBurst> bursts = EchoBursts(FirstBurstS, LengthS - 10.0, 43);
  for (const ToneBurst& burst : bursts) AddBurst(sound, WavRateHz, burst);

  const StationReplay replay = Replay(sound, QuickReads, LengthS);
  ASSERT_EQ(replay.outcome, CalibrationOutcome::Done);
  ASSERT_LT(replay.calibrated_at_s, FirstBurstS);

  int bursts_found = 0;
  for (const ToneBurst& burst : bursts) {
    bool found = false;
    for (const BlockSpan& block : replay.blocks) found = found || (block.echo && Overlaps(block, burst));
    bursts_found += found;
  }
  int echo_blocks = 0, true_echo_blocks = 0;
  for (const BlockSpan& block : replay.blocks) {
    if (!block.echo) continue;
    ++echo_blocks;
    bool on_a_burst = false;
    for (const ToneBurst& burst : bursts) on_a_burst = on_a_burst || Overlaps(block, burst);
    true_echo_blocks += on_a_burst;
  }
  const double recall = static_cast<double>(bursts_found) / static_cast<double>(bursts.size());
  const double precision = echo_blocks == 0 ? 0.0 : static_cast<double>(true_echo_blocks) / echo_blocks;
  std::printf("[ audio   ] %zu bursts, %d echoes counted in %zu blocks: recall %.3f, precision %.3f\n",
              bursts.size(), replay.echo_count, replay.blocks.size(), recall, precision);
  RecordProperty("recall", std::to_string(recall));
  RecordProperty("precision", std::to_string(precision));
  EXPECT_GE(bursts.size(), 30u);
  EXPECT_GE(recall, 0.95);
  EXPECT_GE(precision, 0.95);
}

// The echo test's bursts again, at 50 Hz: mains hum coming and going, as strong as
// the echoes, and a steady hum under them as strong as the strongest.
TEST_F(AudioStation, MainsHumAsStrongAsTheEchoesCountsNoEcho) {
  constexpr double LengthS = 300.0;
  std::vector<float> sound = WhiteNoise(LengthS, WavRateHz, NoiseRms, 51);
  for (ToneBurst hum : EchoBursts(60.0, LengthS - 10.0, 43)) {
    hum.frequency_hz = 50.0;
    AddBurst(sound, WavRateHz, hum);
  }
  AddSine(sound, WavRateHz, 50.0, PeakForSnr(25.0, NoiseRms, WavRateHz));
  const StationReplay replay = Replay(sound, QuickReads, LengthS);
  ASSERT_EQ(replay.outcome, CalibrationOutcome::Done);
  EXPECT_GT(replay.blocks.size(), 50u);
  EXPECT_EQ(replay.echo_count, 0);
}

// The sound the real-time capture test plays, through wav: in virtual time: the same
// calibration and blocks, where every count is exact.
TEST_F(AudioStation, TheCaptureTestsSoundCalibratesAndCountsItsTwoBurstsExactly) {
  using Sound = testing::TwoBurstSound;
  WriteBytes(folder_ / "capture.wav", WavBytes(Sound::Samples(), static_cast<std::uint32_t>(Sound::RateHz)));
  testing::FreshHeadlessMachine();
  std::string error;
  auto box = MakeAudioBoxBackend(std::string("capture.wav") + Sound::QuickCalibration, true, error);
  ASSERT_NE(box, nullptr) << error;
  InstallSerialBackend(1, std::move(box));

  StationState state = testing::StationOnCom1();
  const double power_on_s = BoxSeconds(0.0);
  ASSERT_EQ(FullCalibration(state), CalibrationOutcome::Done);
  EXPECT_EQ(state.settings.SamplingCount, 3080);
  const std::vector<ToneBurst> bursts = Sound::Bursts();
  ASSERT_LT(BoxSeconds(power_on_s), bursts[0].start_s - 0.5) << "the calibration is over before the first burst";

  // Blocks until just before the file ends, as the real-time test reads them.
  std::vector<BlockSpan> blocks;
  state.hour.EchoCount = 0;
  ResetTrace(state);
  while (BoxSeconds(power_on_s) + 1.5 < Sound::LengthS) blocks.push_back(AcquireBlock(state, power_on_s));
  // Blocks of 0.785 s from 1.815 s: the first burst spans blocks 5 and 6, the second lies in 9.
  std::vector<bool> echoes;
  for (const BlockSpan& block : blocks) echoes.push_back(block.echo);
  EXPECT_EQ(echoes, (std::vector<bool>{false, false, false, false, false, true, true, false, false, true, false, false}));
  EXPECT_EQ(state.hour.EchoCount, 3);
  // The second burst's last 0.33 s, faded to a few percent, count in no block.
  for (const BlockSpan& block : blocks) {
    bool on_a_burst = false;
    for (const ToneBurst& burst : bursts) on_a_burst = on_a_burst || Overlaps(block, burst);
    EXPECT_TRUE(!block.echo || on_a_burst) << "an echo counted from " << block.start_s << " to " << block.end_s << " s";
  }
}

}  // namespace
}  // namespace quarne
