// The receiver in software: what lies F Hz above the frequency tuned is heard at F Hz,
// its mirror and what lies outside the band are not, at the rates radios deliver.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "boxes/audio_pulse_chain.h"
#include "boxes/iq_receiver.h"

namespace quarne {
namespace {

// The filters' start-up, left out of every measurement.
constexpr double SettleS = 0.05;

// A complex tone at `frequency_hz` from the centre of the samples (negative: below it).
std::vector<IqSample> IqTone(double seconds, double rate_hz, double frequency_hz, double amplitude = 0.5) {
  std::vector<IqSample> iq(static_cast<std::size_t>(seconds * rate_hz));
  const std::complex<double> turn = std::polar(1.0, 2.0 * std::numbers::pi * frequency_hz / rate_hz);
  std::complex<double> phasor = amplitude;
  for (std::size_t n = 0; n < iq.size(); ++n) {
    iq[n] = IqSample(phasor);
    phasor *= turn;
    if (n % 1024 == 0) phasor *= amplitude / std::abs(phasor);
  }
  return iq;
}

std::vector<float> Receive(const IqReceiverSettings& settings, const std::vector<IqSample>& iq) {
  IqReceiver receiver(settings);
  std::vector<float> audio(receiver.MaxAudioFrames(iq.size()));
  audio.resize(receiver.Process(iq.data(), iq.size(), audio.data()));
  return audio;
}

std::vector<float> AfterSettling(const std::vector<float>& audio, double audio_rate_hz) {
  const auto skip = std::min(audio.size(), static_cast<std::size_t>(SettleS * audio_rate_hz));
  return {audio.begin() + static_cast<std::ptrdiff_t>(skip), audio.end()};
}

// One receiver heard tone after tone (building one costs more than hearing a tone).
class Listener {
 public:
  explicit Listener(const IqReceiverSettings& settings) : settings_(settings), receiver_(settings) {}

  // The audio of a tone at tuned + `heard_hz`, once the filters have settled on it.
  std::vector<float> Hear(double heard_hz, double seconds = 0.1, double amplitude = 0.5) {
    const std::vector<IqSample> iq =
        IqTone(seconds, settings_.input_rate_hz, settings_.tuning_offset_hz + heard_hz, amplitude);
    std::vector<float> audio(receiver_.MaxAudioFrames(iq.size()));
    audio.resize(receiver_.Process(iq.data(), iq.size(), audio.data()));
    return AfterSettling(audio, receiver_.audio_rate_hz());
  }

 private:
  IqReceiverSettings settings_;
  IqReceiver receiver_;
};

double Rms(const std::vector<float>& audio) {
  double sum = 0.0;
  for (const float sample : audio) sum += static_cast<double>(sample) * sample;
  return audio.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(audio.size()));
}

// The frequency of a clean tone to a few mHz: roughly from its rising zero crossings,
// then from how far its phase turns between the two halves of the span.
double ToneFrequencyHz(const std::vector<float>& audio, double audio_rate_hz) {
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (std::size_t n = 1; n < audio.size(); ++n) {
    if (audio[n - 1] < 0.0f && audio[n] >= 0.0f) {
      const double at = static_cast<double>(n - 1) + audio[n - 1] / (audio[n - 1] - audio[n]);
      if (first < 0.0) first = at;
      last = at;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  const double rough_hz = (crossings - 1) * audio_rate_hz / (last - first);
  const std::size_t half = audio.size() / 2;
  const auto half_sum = [&](std::size_t from) {
    std::complex<double> sum;
    for (std::size_t n = 0; n < half; ++n) {
      const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(n) / half);
      sum += window * audio[from + n] *
             std::polar(1.0, -2.0 * std::numbers::pi * rough_hz * static_cast<double>(from + n) / audio_rate_hz);
    }
    return sum;
  };
  const double turn = std::arg(half_sum(half) / half_sum(0));
  return rough_hz + turn * audio_rate_hz / (2.0 * std::numbers::pi * static_cast<double>(half));
}

IqReceiverSettings Settings(double input_rate_hz, double tuning_offset_hz, AudioBand band = AudioBand{}) {
  return IqReceiverSettings{input_rate_hz, tuning_offset_hz, band};
}

// The audio RMS of tones at tuned + F, in dB against a tone of the same amplitude
// in the band's middle.
class LevelProbe {
 public:
  explicit LevelProbe(const IqReceiverSettings& settings)
      : listener_(settings), middle_rms_(Rms(listener_.Hear((settings.band.low_hz + settings.band.high_hz) / 2.0))) {}

  double LevelDb(double heard_hz) {
    return 20.0 * std::log10(std::max(Rms(listener_.Hear(heard_hz)), 1e-12) / middle_rms_);
  }

 private:
  Listener listener_;
  double middle_rms_;
};

struct TuningCase {
  double input_rate_hz;
  double tuning_offset_hz;
};

void PrintTo(const TuningCase& tuning, std::ostream* out) {
  *out << tuning.input_rate_hz << " samples/s tuned " << tuning.tuning_offset_hz << " Hz from the centre";
}

std::string TuningName(const ::testing::TestParamInfo<TuningCase>& info) {
  const auto part = [](double hz) {
    const std::string digits = std::to_string(static_cast<long long>(std::abs(hz)));
    return (hz < 0 ? "minus" : "") + digits;
  };
  return "rate" + part(info.param.input_rate_hz) + "_offset" + part(info.param.tuning_offset_hz);
}

class IqReceiverTuning : public ::testing::TestWithParam<TuningCase> {};

// A tone F Hz above the frequency tuned comes out at F Hz with the level the gain
// rule gives, for tones across the band, its edges included.
TEST_P(IqReceiverTuning, AToneAboveTheFrequencyTunedIsHeardAtItsDistance) {
  const TuningCase tuning = GetParam();
  const IqReceiverSettings settings = Settings(tuning.input_rate_hz, tuning.tuning_offset_hz);
  const double audio_rate_hz = IqAudioRateHz(settings.band);
  const double gain = std::sqrt(tuning.input_rate_hz / audio_rate_hz);
  Listener listener(settings);
  for (const double heard_hz : {300.0, 1000.0, 2345.0, 3000.0}) {
    constexpr double Amplitude = 0.5;
    const std::vector<float> audio = listener.Hear(heard_hz, 0.25, Amplitude);
    EXPECT_NEAR(ToneFrequencyHz(audio, audio_rate_hz), heard_hz, 0.05) << heard_hz << " Hz";
    EXPECT_NEAR(Rms(audio), gain * Amplitude / std::numbers::sqrt2, 0.06 * gain * Amplitude) << heard_hz << " Hz";
  }
}

// The mirror, F Hz below the frequency tuned, is rejected across the band; so are
// strong signals out of the band: just above it, a few kHz either side, where the
// resampling would fold them into the band, and far away.
TEST_P(IqReceiverTuning, TheMirrorAndSignalsOutsideTheBandAreRejected) {
  const TuningCase tuning = GetParam();
  const IqReceiverSettings settings = Settings(tuning.input_rate_hz, tuning.tuning_offset_hz);
  LevelProbe probe(settings);
  for (const double heard_hz : {300.0, 1000.0, 2345.0, 3000.0})
    EXPECT_LE(probe.LevelDb(-heard_hz), -50.0) << "mirror of " << heard_hz << " Hz";

  const double audio_rate_hz = IqAudioRateHz(settings.band);
  const double middle_hz = 1650.0;
  std::vector<double> outside_hz = {3500.0,  5000.0, -5000.0, middle_hz + audio_rate_hz, middle_hz - audio_rate_hz,
                                    middle_hz + 2 * audio_rate_hz};
  for (const double far_hz : {20000.0, 100000.0, 500000.0}) {
    outside_hz.push_back(far_hz);
    outside_hz.push_back(-far_hz);
  }
  const double reach_hz = 0.45 * tuning.input_rate_hz;
  for (const double heard_hz : outside_hz) {
    if (std::abs(tuning.tuning_offset_hz + heard_hz) >= reach_hz) continue;
    EXPECT_LE(probe.LevelDb(heard_hz), -50.0) << heard_hz << " Hz from the frequency tuned";
  }
}

INSTANTIATE_TEST_SUITE_P(IqReceiver, IqReceiverTuning,
                         ::testing::Values(TuningCase{48000, 0}, TuningCase{48000, -10000}, TuningCase{48000, 8000},
                                           TuningCase{250000, 0}, TuningCase{250000, -62500},
                                           TuningCase{250000, 40000}, TuningCase{2400000, 0},
                                           TuningCase{2400000, -62500}, TuningCase{2400000, 40000},
                                           TuningCase{2400000, -600000}),
                         TuningName);

// The narrow band around a beat note: its middle passes, its mirror and the tones
// just past its edges do not.
TEST(IqReceiverNarrowBand, OnlyTheBandAroundTheBeatNoteIsHeard) {
  const IqReceiverSettings settings = Settings(250000, -62500, AudioBand{500, 1500});
  const double audio_rate_hz = IqAudioRateHz(settings.band);
  EXPECT_NEAR(ToneFrequencyHz(Listener(settings).Hear(1200), audio_rate_hz), 1200.0, 0.05);
  LevelProbe probe(settings);
  EXPECT_GE(probe.LevelDb(500), -0.5);
  EXPECT_GE(probe.LevelDb(1500), -0.5);
  for (const double heard_hz : {-500.0, -1000.0, -1500.0, 100.0, 1900.0, 2500.0})
    EXPECT_LE(probe.LevelDb(heard_hz), -50.0) << heard_hz << " Hz";
}

// A wider band takes a higher audio rate, and is heard to its top.
TEST(IqReceiverWideBand, AToneNearTheTopOfAWideBandIsHeard) {
  const IqReceiverSettings settings = Settings(250000, 0, AudioBand{300, 5000});
  const double audio_rate_hz = IqAudioRateHz(settings.band);
  EXPECT_GE(audio_rate_hz, 2.5 * 5000);
  EXPECT_EQ(std::fmod(audio_rate_hz, 8000.0), 0.0);
  EXPECT_NEAR(ToneFrequencyHz(Listener(settings).Hear(4800), audio_rate_hz), 4800.0, 0.05);
  EXPECT_LE(LevelProbe(settings).LevelDb(-4800), -50.0);
}

TEST(IqReceiverAudioRate, EightKilohertzUnlessTheBandsTopNeedsMore) {
  EXPECT_EQ(IqAudioRateHz(AudioBand{}), 8000.0);
  EXPECT_EQ(IqAudioRateHz(AudioBand{500, 1500}), 8000.0);
  EXPECT_EQ(IqAudioRateHz(AudioBand{300, 3200}), 8000.0);
  EXPECT_EQ(IqAudioRateHz(AudioBand{300, 3300}), 16000.0);
  EXPECT_EQ(IqAudioRateHz(AudioBand{300, 10000}), 32000.0);
}

// A meteor's echo drifts by a few Hz: the audio follows the drift Hz for Hz.
TEST(IqReceiverDoppler, AShiftOfAFewHertzIsHeardAsSuch) {
  const IqReceiverSettings settings = Settings(250000, -62500, AudioBand{500, 1500});
  Listener listener(settings);
  for (const double shift_hz : {-4.0, -1.5, 0.5, 3.0, 6.0}) {
    const std::vector<float> audio = listener.Hear(1000 + shift_hz, 0.4);
    EXPECT_NEAR(ToneFrequencyHz(audio, 8000), 1000 + shift_hz, 0.05) << shift_hz << " Hz";
  }
}

TEST(IqReceiverDoppler, ADriftingToneIsFollowed) {
  constexpr double RateHz = 250000, DriftHzPerS = 8.0, Seconds = 1.0;
  const IqReceiverSettings settings = Settings(RateHz, 0, AudioBand{500, 1500});
  std::vector<IqSample> iq(static_cast<std::size_t>(Seconds * RateHz));
  for (std::size_t n = 0; n < iq.size(); ++n) {
    const double t = static_cast<double>(n) / RateHz;
    // 1000 Hz at first, rising by DriftHzPerS each second.
    const double cycles = 1000.0 * t + DriftHzPerS * t * t / 2.0;
    iq[n] = IqSample(std::polar(0.5, 2.0 * std::numbers::pi * (cycles - std::floor(cycles))));
  }
  const std::vector<float> audio = Receive(settings, iq);
  constexpr std::size_t QuarterFrames = 2000;
  for (std::size_t quarter = 1; quarter < 4; ++quarter) {
    const std::vector<float> part(audio.begin() + static_cast<std::ptrdiff_t>(quarter * QuarterFrames),
                                  audio.begin() + static_cast<std::ptrdiff_t>((quarter + 1) * QuarterFrames));
    // The middle of the quarter, less the receiver's delay of a few ms.
    const double middle_s = (static_cast<double>(quarter) + 0.5) * 0.25;
    EXPECT_NEAR(ToneFrequencyHz(part, 8000), 1000.0 + DriftHzPerS * middle_s, 0.3) << "quarter " << quarter;
  }
}

// The gain rule: the same IQ noise gives the same audio at any input rate, and
// a dongle's noise of a few counts stays far above the pulse chain's silence.
TEST(IqReceiverLevel, WhiteNoiseGivesTheSameAudioLevelAtAnyInputRate) {
  constexpr double NoiseRms = 3.0 / 127.5 * std::numbers::sqrt2;  // 3 counts in I and in Q
  const AudioBand band{};
  std::vector<double> levels;
  for (const double rate_hz : {250000.0, 2400000.0}) {
    std::mt19937 random(11);
    std::normal_distribution<float> normal(0.0f, static_cast<float>(NoiseRms / std::numbers::sqrt2));
    std::vector<IqSample> iq(static_cast<std::size_t>(0.4 * rate_hz));
    // A braced list draws in order, whatever the compiler.
    for (IqSample& sample : iq) sample = IqSample{normal(random), normal(random)};
    levels.push_back(Rms(AfterSettling(Receive(Settings(rate_hz, -62500, band), iq), 8000)));
  }
  // Complex noise of power NoiseRms^2 over the input rate, the band's share of it
  // brought to the audio rate, half of it in the real part.
  const double expected = NoiseRms * std::sqrt((band.high_hz - band.low_hz) / (2.0 * 8000));
  EXPECT_NEAR(levels[0], expected, 0.1 * expected);
  EXPECT_NEAR(levels[1], expected, 0.1 * expected);
  EXPECT_GT(levels[1], 50 * SilentFloorRms);
}

// Samples handed over in pieces of any size, one sample included, give the audio
// of one go; no piece gives more frames than MaxAudioFrames promised.
TEST(IqReceiverPieces, PiecesOfAnySizeGiveTheAudioOfOneGo) {
  for (const double rate_hz : {48000.0, 250000.0, 2400000.0}) {
    const IqReceiverSettings settings = Settings(rate_hz, rate_hz > 48000 ? -62500 : 0);
    const std::vector<IqSample> iq = IqTone(0.3, rate_hz, settings.tuning_offset_hz + 1234);
    const std::vector<float> whole = Receive(settings, iq);

    IqReceiver receiver(settings);
    std::vector<float> pieces;
    std::mt19937 random(5);
    std::vector<float> audio;
    const std::size_t sizes[] = {1, 1, 1, 2, 3, 7, 100, 4095, 4096, 4097, 10000, 50000};
    for (std::size_t done = 0, k = 0; done < iq.size(); ++k) {
      std::size_t count = k < std::size(sizes) ? sizes[k] : 1 + random() % 20000;
      count = std::min(count, iq.size() - done);
      audio.assign(receiver.MaxAudioFrames(count), 0.0f);
      const std::size_t frames = receiver.Process(iq.data() + done, count, audio.data());
      ASSERT_LE(frames, receiver.MaxAudioFrames(count)) << count << " samples at " << rate_hz;
      pieces.insert(pieces.end(), audio.begin(), audio.begin() + static_cast<std::ptrdiff_t>(frames));
      done += count;
    }
    ASSERT_EQ(pieces.size(), whole.size()) << rate_hz;
    float worst = 0.0f;
    for (std::size_t n = 0; n < whole.size(); ++n) worst = std::max(worst, std::abs(pieces[n] - whole[n]));
    EXPECT_LE(worst, 1e-4f * static_cast<float>(std::sqrt(rate_hz / 8000))) << rate_hz;
  }
}

// A box powered again hears its sound afresh: nothing of what came before is left in
// the filters or the oscillators' phases.
TEST(IqReceiverPieces, AfterResetTheAudioIsAFreshReceiversAgain) {
  const IqReceiverSettings settings = Settings(250000, -62500);
  const std::vector<IqSample> iq = IqTone(0.2, 250000, settings.tuning_offset_hz + 1000);
  const std::vector<IqSample> other = IqTone(0.137, 250000, settings.tuning_offset_hz + 2345);
  IqReceiver receiver(settings);
  std::vector<float> audio(receiver.MaxAudioFrames(other.size()));
  receiver.Process(other.data(), other.size(), audio.data());
  receiver.Reset();
  audio.assign(receiver.MaxAudioFrames(iq.size()), 0.0f);
  audio.resize(receiver.Process(iq.data(), iq.size(), audio.data()));
  EXPECT_EQ(audio, Receive(settings, iq));
}

// One sample at a time, the most a call gives stays within MaxAudioFrames(1), and
// a long input's frames within its own bound.
TEST(IqReceiverPieces, MaxAudioFramesBoundsSingleSamplesAndLongInputs) {
  const IqReceiverSettings settings = Settings(48000, 0);
  IqReceiver receiver(settings);
  const std::vector<IqSample> iq = IqTone(0.2, 48000, 1000);
  std::size_t total = 0;
  for (const IqSample& sample : iq) {
    float audio[64];
    ASSERT_LE(receiver.MaxAudioFrames(1), std::size(audio));
    const std::size_t frames = receiver.Process(&sample, 1, audio);
    ASSERT_LE(frames, receiver.MaxAudioFrames(1));
    total += frames;
  }
  EXPECT_NEAR(static_cast<double>(total), 0.2 * 8000, 40);
  EXPECT_EQ(receiver.Process(iq.data(), 0, nullptr), 0u);

  IqReceiver fresh(Settings(2400000, 0));
  const std::vector<IqSample> long_input = IqTone(0.5, 2400000, 1000);
  std::vector<float> audio(fresh.MaxAudioFrames(long_input.size()));
  const std::size_t frames = fresh.Process(long_input.data(), long_input.size(), audio.data());
  EXPECT_LE(frames, audio.size());
  EXPECT_NEAR(static_cast<double>(frames), 4000, 40);
}

// A tone switched on shows in the audio after the filters' delay: tens of ms at most.
TEST(IqReceiverDelay, AToneSwitchedOnIsHeardWithinMilliseconds) {
  for (const double rate_hz : {250000.0, 2400000.0}) {
    std::vector<IqSample> iq = IqTone(0.5, rate_hz, 1000);
    const auto on_at = static_cast<std::size_t>(0.25 * rate_hz);
    std::fill(iq.begin(), iq.begin() + static_cast<std::ptrdiff_t>(on_at), IqSample{});
    const std::vector<float> audio = Receive(Settings(rate_hz, 0), iq);
    const double full = std::sqrt(rate_hz / 8000) * 0.5;
    std::size_t heard = 0;
    while (heard < audio.size() && std::abs(audio[heard]) < full / 2) ++heard;
    const double delay_ms = (static_cast<double>(heard) / 8000 - 0.25) * 1000;
    EXPECT_GT(delay_ms, 0.0) << rate_hz;
    EXPECT_LT(delay_ms, 40.0) << rate_hz;
  }
}

struct RefusalCase {
  const char* name;
  IqReceiverSettings settings;
  const char* figure_named;
};

class IqReceiverFit : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(IqReceiverFit, SettingsThatCannotWorkAreRefusedWithTheirFigures) {
  const RefusalCase refusal = GetParam();
  std::string reason;
  EXPECT_FALSE(IqReceiverSettingsFit(refusal.settings, reason));
  EXPECT_NE(reason.find(refusal.figure_named), std::string::npos) << reason;
}

INSTANTIATE_TEST_SUITE_P(
    IqReceiver, IqReceiverFit,
    ::testing::Values(
        RefusalCase{"no_rate", Settings(0, 0), "0 Hz"}, RefusalCase{"negative_rate", Settings(-250000, 0), "-250000 Hz"},
        RefusalCase{"not_a_rate", Settings(std::nan(""), 0), "nan Hz"},
        // Beyond what the resampler's halving stages reach (liquid-dsp refuses, then crashes).
        RefusalCase{"rate_above_the_highest", Settings(100'000'001, 0), "above the 100000000 Hz"},
        RefusalCase{"rate_2_5e9", Settings(2.5e9, 0), "2500000000 Hz"},
        RefusalCase{"rate_1e30", Settings(1e30, 0), "above the 100000000 Hz"},
        RefusalCase{"not_an_offset", Settings(250000, std::nan("")), "offset"},
        RefusalCase{"band_upside_down", Settings(250000, 0, AudioBand{3000, 300}), "3000 Hz"},
        RefusalCase{"band_empty", Settings(250000, 0, AudioBand{1000, 1000}), "1000 Hz"},
        RefusalCase{"band_from_dc", Settings(250000, 0, AudioBand{20, 3000}), "20 Hz"},
        RefusalCase{"band_above_the_top", Settings(250000, 110000, AudioBand{}), "113000 Hz"},
        RefusalCase{"band_below_the_bottom", Settings(250000, -113000, AudioBand{}), "-112700 Hz"},
        RefusalCase{"band_beyond_a_sound_card", Settings(8000, 2000, AudioBand{}), "5000 Hz"},
        RefusalCase{"band_beyond_a_quarter_tuned_dongle", Settings(250000, 124000, AudioBand{}), "250000 Hz"}),
    [](const ::testing::TestParamInfo<RefusalCase>& param_info) { return std::string(param_info.param.name); });

// What fits is built; what does not is refused with the same reason, never half built.
TEST(IqReceiverCreate, BuildsWhatFitsAndRefusesTheRest) {
  std::string reason;
  for (const double rate_hz : {8000.0, 2.4e6, 1e8}) {
    const std::unique_ptr<IqReceiver> receiver = IqReceiver::Create(Settings(rate_hz, 0), reason);
    ASSERT_TRUE(receiver) << rate_hz << ": " << reason;
    EXPECT_EQ(receiver->audio_rate_hz(), 8000);
  }
  for (const double rate_hz : {0.0, 1.1e8, 2.5e9, 1e30}) {
    std::string fit_reason;
    EXPECT_FALSE(IqReceiverSettingsFit(Settings(rate_hz, 0), fit_reason));
    EXPECT_FALSE(IqReceiver::Create(Settings(rate_hz, 0), reason)) << rate_hz;
    EXPECT_EQ(reason, fit_reason);
  }
}

TEST(IqReceiverFitAccepted, TheUsualTuningsFit) {
  std::string reason;
  for (const IqReceiverSettings& settings :
       {Settings(48000, 0), Settings(250000, -62500), Settings(2400000, 40000), Settings(2400000, -600000),
        Settings(250000, -62500, AudioBand{500, 1500}), Settings(8000, 0, AudioBand{300, 3000})}) {
    EXPECT_TRUE(IqReceiverSettingsFit(settings, reason)) << reason;
  }
}

}  // namespace
}  // namespace quarne
