#include "boxes/iq_receiver.h"

// <complex> first: liquid then takes std::complex<float> for its complex type.
#include <complex>
#include <liquid/liquid.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace quarne {

namespace {

constexpr double AudioRateStepHz = 8000.0;
// The audio rate is at least this multiple of the band's top.
constexpr double AudioRateOverBandTop = 2.5;
// The band tuned stays within this share of the input rate either side of the centre,
// clear of the roll-off of a radio's own anti-alias filter.
constexpr double UsableShareOfRate = 0.45;
constexpr float ResamplerStopBandDb = 70.0f;
constexpr float SidebandStopBandDb = 70.0f;
// The sideband filter's transition, at most this wide; narrower when the band
// starts low, so that its stop band still begins before the mirror of the low edge.
constexpr double WidestTransitionHz = 300.0;
// Input samples per internal block: bounds the scratch buffers.
constexpr std::size_t BlockSamples = 4096;

double RadiansPerSample(double frequency_hz, double sample_rate_hz) {
  return 2.0 * std::numbers::pi * frequency_hz / sample_rate_hz;
}

double BandCentreHz(const AudioBand& band) { return (band.low_hz + band.high_hz) / 2.0; }
double BandHalfWidthHz(const AudioBand& band) { return (band.high_hz - band.low_hz) / 2.0; }

std::string Hz(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.0f Hz", value);
  return text;
}

// One of the DSP library's objects, destroyed with its owner. The library answers a
// configuration it refuses with a null object: that becomes an exception at once,
// the stages built before it destroyed as it unwinds.
template <class Handle, int (*Destroy)(Handle)>
class Owned {
 public:
  Owned(Handle handle, const char* stage) : handle_(handle) {
    if (handle_ == nullptr) throw std::invalid_argument(std::string("the DSP library refuses the receiver's ") + stage);
  }
  ~Owned() { Destroy(handle_); }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;
  operator Handle() const { return handle_; }

 private:
  Handle handle_;
};

using Nco = Owned<nco_crcf, nco_crcf_destroy>;
using Resampler = Owned<msresamp_crcf, msresamp_crcf_destroy>;
using Filter = Owned<firfilt_crcf, firfilt_crcf_destroy>;

}  // namespace

double IqAudioRateHz(const AudioBand& band) {
  const double steps = std::ceil(AudioRateOverBandTop * band.high_hz / AudioRateStepHz);
  return AudioRateStepHz * std::max(1.0, steps);
}

bool IqReceiverSettingsFit(const IqReceiverSettings& settings, std::string& reason) {
  const AudioBand& band = settings.band;
  if (!std::isfinite(settings.input_rate_hz) || settings.input_rate_hz <= 0.0) {
    reason = "the input rate is " + Hz(settings.input_rate_hz) + "; it must be positive";
    return false;
  }
  if (settings.input_rate_hz > HighestIqSampleRateHz) {
    reason = "the input rate is " + Hz(settings.input_rate_hz) + ", above the " + Hz(HighestIqSampleRateHz) +
             " the receiver takes";
    return false;
  }
  if (!std::isfinite(settings.tuning_offset_hz)) {
    reason = "the tuning offset is not a number of Hz";
    return false;
  }
  if (!std::isfinite(band.low_hz) || !std::isfinite(band.high_hz) || band.high_hz <= band.low_hz) {
    reason = "the band " + Hz(band.low_hz) + " to " + Hz(band.high_hz) + " is empty: its top must lie above its bottom";
    return false;
  }
  if (band.low_hz < LowestIqBandLowHz) {
    reason = "the band starts at " + Hz(band.low_hz) + "; below " + Hz(LowestIqBandLowHz) +
             " its mirror below the frequency tuned cannot be kept out";
    return false;
  }
  const double usable_hz = UsableShareOfRate * settings.input_rate_hz;
  const double lowest_hz = settings.tuning_offset_hz + band.low_hz;
  const double highest_hz = settings.tuning_offset_hz + band.high_hz;
  if (std::max(std::abs(lowest_hz), std::abs(highest_hz)) >= usable_hz) {
    reason = "the band " + Hz(band.low_hz) + " to " + Hz(band.high_hz) + " tuned " + Hz(settings.tuning_offset_hz) +
             " from the centre spans " + Hz(lowest_hz) + " to " + Hz(highest_hz) + ", beyond the +-" + Hz(usable_hz) +
             " that samples at " + Hz(settings.input_rate_hz) + " carry";
    return false;
  }
  return true;
}

// Mix the band's centre down to 0 Hz, resample to the audio rate, keep the band
// alone (a complex low-pass as wide as the band: the sideband filter), mix its
// centre back up to where it belongs in the audio, and take the real part.
struct IqReceiver::Stages {
  explicit Stages(const IqReceiverSettings& settings)
      : input_rate_hz(settings.input_rate_hz),
        audio_rate_hz(IqAudioRateHz(settings.band)),
        rate(audio_rate_hz / input_rate_hz),
        // White noise of a given RMS gives the same audio level at any input rate:
        // the resampler keeps a tone's amplitude, so noise power in the band falls
        // as audio_rate / input_rate; sqrt(input_rate / audio_rate) brings it back.
        gain(static_cast<float>(std::sqrt(input_rate_hz / audio_rate_hz))),
        down_mixer(nco_crcf_create(LIQUID_VCO), "mixer"),
        up_mixer(nco_crcf_create(LIQUID_VCO), "mixer"),
        resampler(msresamp_crcf_create(static_cast<float>(rate), ResamplerStopBandDb), "resampler"),
        sideband_filter(CreateSidebandFilter(settings.band, audio_rate_hz), "sideband filter"),
        mixed(BlockSamples),
        resampled(MaxResampledFrames(BlockSamples)) {
    nco_crcf_set_frequency(
        down_mixer, static_cast<float>(RadiansPerSample(settings.tuning_offset_hz + BandCentreHz(settings.band),
                                                        input_rate_hz)));
    nco_crcf_set_frequency(up_mixer, static_cast<float>(RadiansPerSample(BandCentreHz(settings.band), audio_rate_hz)));
    firfilt_crcf_set_scale(sideband_filter, gain / GainAtCentre(sideband_filter));
  }

  static firfilt_crcf CreateSidebandFilter(const AudioBand& band, double audio_rate_hz) {
    const double transition_hz = std::min(WidestTransitionHz, band.low_hz);
    // The cut-off is the middle of the transition: the pass band then reaches the band's edges.
    const double cutoff_hz = BandHalfWidthHz(band) + transition_hz / 2.0;
    // Kaiser's estimate of the length for that attenuation over that transition.
    const double transition = transition_hz / audio_rate_hz;
    const auto taps = static_cast<unsigned>(
        std::ceil((SidebandStopBandDb - 7.95) / (14.36 * transition)) + 1);
    return firfilt_crcf_create_kaiser(taps | 1u, static_cast<float>(cutoff_hz / audio_rate_hz), SidebandStopBandDb,
                                      0.0f);
  }

  // The sideband filter's gain at 0 Hz (the band's centre): liquid's windowed sinc is not normalised.
  static float GainAtCentre(firfilt_crcf filter) {
    const float* taps = firfilt_crcf_get_coefficients(filter);
    float sum = 0.0f;
    for (unsigned i = 0; i < firfilt_crcf_get_length(filter); ++i) sum += taps[i];
    return sum;
  }

  // The resampler's output for `count` inputs: rate x count, plus a frame or two that
  // its stages' partial samples, carried over from the call before, may complete.
  std::size_t MaxResampledFrames(std::size_t count) const {
    return static_cast<std::size_t>(std::ceil(rate * static_cast<double>(count))) + 4;
  }

  std::size_t ProcessBlock(const IqSample* iq, std::size_t count, float* audio) {
    nco_crcf_mix_block_down(down_mixer, const_cast<IqSample*>(iq), mixed.data(), static_cast<unsigned>(count));
    unsigned frames = 0;
    msresamp_crcf_execute(resampler, mixed.data(), static_cast<unsigned>(count), resampled.data(), &frames);
    firfilt_crcf_execute_block(sideband_filter, resampled.data(), frames, resampled.data());
    nco_crcf_mix_block_up(up_mixer, resampled.data(), resampled.data(), frames);
    for (unsigned i = 0; i < frames; ++i) audio[i] = resampled[i].real();
    return frames;
  }

  double input_rate_hz;
  double audio_rate_hz;
  double rate;
  float gain;
  Nco down_mixer;
  Nco up_mixer;
  Resampler resampler;
  Filter sideband_filter;
  std::vector<IqSample> mixed;
  std::vector<IqSample> resampled;
};

IqReceiver::IqReceiver(const IqReceiverSettings& settings) : stages_(std::make_unique<Stages>(settings)) {}

std::unique_ptr<IqReceiver> IqReceiver::Create(const IqReceiverSettings& settings, std::string& reason) {
  if (!IqReceiverSettingsFit(settings, reason)) return nullptr;
  try {
    return std::make_unique<IqReceiver>(settings);
  } catch (const std::invalid_argument& refused) {
    reason = refused.what();
    return nullptr;
  }
}

IqReceiver::~IqReceiver() = default;

double IqReceiver::audio_rate_hz() const { return stages_->audio_rate_hz; }

void IqReceiver::Reset() {
  nco_crcf_set_phase(stages_->down_mixer, 0.0f);
  nco_crcf_set_phase(stages_->up_mixer, 0.0f);
  msresamp_crcf_reset(stages_->resampler);
  firfilt_crcf_reset(stages_->sideband_filter);
}

std::size_t IqReceiver::MaxAudioFrames(std::size_t iq_count) const { return stages_->MaxResampledFrames(iq_count); }

std::size_t IqReceiver::Process(const IqSample* iq, std::size_t count, float* audio) {
  std::size_t frames = 0;
  for (std::size_t done = 0; done < count; done += BlockSamples) {
    const std::size_t block = std::min(BlockSamples, count - done);
    frames += stages_->ProcessBlock(iq + done, block, audio + frames);
  }
  return frames;
}

}  // namespace quarne
