#include "boxes/iq_receiver.h"

// <complex> first: liquid then takes std::complex<float> for its complex type.
#include <complex>
#include <liquid/liquid.h>
#include <volk/volk.h>
#include <volk/volk_malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <type_traits>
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
// What the resampling stages let fold into the band, and what the sideband filter
// lets through of the mirror and the rest, lie this far down.
constexpr double DecimatorStopBandDb = 80.0;
constexpr double SidebandStopBandDb = 70.0;
constexpr double WidestTransitionHz = 300.0;
// The first stage's output rate is at least this multiple of the audio rate: low, so
// that the resampler after it has little to do; high enough that the first stage's
// transition, between the band and its first fold, stays wide.
constexpr double FirstRateOverAudio = 2.0;
// The resampler's bank of filters, a 64th of a sample apart.
constexpr std::size_t ResamplerPhases = 64;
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

namespace {

// Kaiser's estimate of the taps a low-pass needs for `stop_band_db` over a
// transition of `transition` (a share of the sample rate); odd, so that it is symmetric
// about a whole sample.
unsigned KaiserLength(double stop_band_db, double transition) {
  const auto taps = static_cast<unsigned>(std::ceil((stop_band_db - 7.95) / (14.36 * transition)) + 1);
  return taps | 1u;
}

// A Kaiser low-pass of `taps` cut off at `cutoff` (a share of the sample rate), its gain at 0 Hz `gain`.
std::vector<float> LowPass(std::size_t taps, double cutoff, double stop_band_db, double gain) {
  std::vector<float> h(taps);
  const int designed =
      liquid_firdes_kaiser(static_cast<unsigned>(taps), static_cast<float>(cutoff), static_cast<float>(stop_band_db), 0.0f, h.data());
  double sum = 0.0;
  for (const float tap : h) sum += tap;
  // A design the library refuses becomes a refusal of the receiver (IqReceiver::Create).
  if (designed != LIQUID_OK || !std::isfinite(sum) || sum == 0.0)
    throw std::invalid_argument("the DSP library refuses a low-pass of " + std::to_string(taps) + " taps");
  for (float& tap : h) tap = static_cast<float>(tap * gain / sum);
  return h;
}

// The newest samples of a stream, kept contiguous in one buffer so that a filter's
// window over them is one VOLK dot product, whatever pieces the input comes in.
class SampleHistory {
 public:
  // Windows of `window` samples, each ending at most `most_advance` after the one before.
  SampleHistory(std::size_t window, std::size_t most_advance)
      : window_(window), buffer_(window - 1 + std::max(BlockSamples, most_advance)) {
    Reset();
  }

  // As before any sample: zeros.
  void Reset() {
    std::fill(buffer_.begin(), buffer_.end(), IqSample{});
    filled_ = window_ - 1;
    next_end_ = window_;
  }

  // Calls at_window(first sample of the window) for each window the samples
  // complete; it returns how many samples later the next window ends.
  template <typename AtWindow>
  void Feed(const IqSample* in, std::size_t count, AtWindow&& at_window) {
    while (count > 0) {
      if (filled_ == buffer_.size()) KeepWhatIsStillNeeded();
      const std::size_t chunk = std::min(count, buffer_.size() - filled_);
      std::copy(in, in + chunk, buffer_.begin() + static_cast<std::ptrdiff_t>(filled_));
      filled_ += chunk;
      in += chunk;
      count -= chunk;
      while (next_end_ <= filled_) next_end_ += at_window(buffer_.data() + (next_end_ - window_));
    }
  }

 private:
  // The next window ends past the newest sample: it starts at most window - 1 before it.
  void KeepWhatIsStillNeeded() {
    const std::size_t keep = window_ - 1;
    const std::size_t drop = filled_ - keep;
    std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(drop), buffer_.begin() + static_cast<std::ptrdiff_t>(filled_),
              buffer_.begin());
    filled_ = keep;
    next_end_ -= drop;
  }

  std::size_t window_;
  std::vector<IqSample> buffer_;
  std::size_t filled_ = 0;
  std::size_t next_end_ = 0;
};

// Real taps on VOLK's alignment: its kernels for them (2.5's AVX-512 one at least)
// read the taps with aligned loads whatever the samples' alignment.
class AlignedTaps {
 public:
  explicit AlignedTaps(std::size_t count)
      : taps_(static_cast<float*>(volk_malloc(std::max<std::size_t>(1, count) * sizeof(float), volk_get_alignment()))),
        size_(count) {
    if (!taps_) throw std::bad_alloc();
    std::fill(taps_.get(), taps_.get() + count, 0.0f);
  }
  explicit AlignedTaps(const std::vector<float>& taps) : AlignedTaps(taps.size()) {
    std::copy(taps.begin(), taps.end(), taps_.get());
  }

  float* data() { return taps_.get(); }
  const float* data() const { return taps_.get(); }
  std::size_t size() const { return size_; }

  // Floats from one aligned filter of `length` to the next.
  static std::size_t Stride(std::size_t length) {
    const std::size_t per_line = volk_get_alignment() / sizeof(float);
    return (length + per_line - 1) / per_line * per_line;
  }

 private:
  struct VolkFree {
    void operator()(float* taps) const { volk_free(taps); }
  };
  std::unique_ptr<float[], VolkFree> taps_;
  std::size_t size_;
};

void Dot(const IqSample* window, const float* taps, std::size_t length, IqSample* out) {
  volk_32fc_32f_dot_prod_32fc(out, window, taps, static_cast<unsigned>(length));
}

void Dot(const IqSample* window, const IqSample* taps, std::size_t length, IqSample* out) {
  volk_32fc_x2_dot_prod_32fc(out, window, taps, static_cast<unsigned>(length));
}

// A FIR filter over complex samples that keeps one output in `decimation`; its taps
// in the order of the samples they meet, oldest first.
template <typename Tap>
class BlockFir {
 public:
  BlockFir(const std::vector<Tap>& taps, std::size_t decimation)
      : taps_(taps), decimation_(decimation), history_(taps_.size(), decimation) {
    // VOLK picks its kernel on the first call, which may read its configuration: here, not on the path.
    const std::vector<IqSample> zeros(taps_.size());
    IqSample ignored;
    Dot(zeros.data(), taps_.data(), taps_.size(), &ignored);
  }

  void Reset() { history_.Reset(); }

  std::size_t MaxOutputs(std::size_t count) const { return count / decimation_ + 1; }

  // Hands each output to on_output(IqSample), in order.
  template <typename OnOutput>
  void Process(const IqSample* in, std::size_t count, OnOutput&& on_output) {
    history_.Feed(in, count, [&](const IqSample* window) {
      IqSample out;
      Dot(window, taps_.data(), taps_.size(), &out);
      on_output(out);
      return decimation_;
    });
  }

 private:
  std::conditional_t<std::is_same_v<Tap, float>, AlignedTaps, std::vector<Tap>> taps_;
  std::size_t decimation_;
  SampleHistory history_;
};

// From one rate to another in any ratio: a bank of `phases` filters, each the same
// low-pass delayed by 1/phases of a sample more than the one before; an output
// between two of them is interpolated between their two outputs, so that its timing
// is exact and not rounded to the bank's step.
class Resampler {
 public:
  // `ratio`: output rate over input rate; `taps` per filter of the bank; `cutoff` a
  // share of the input rate.
  Resampler(double ratio, std::size_t taps, double cutoff, double stop_band_db, std::size_t phases)
      : step_(1.0 / ratio),
        phases_(phases),
        taps_(taps + 1),
        stride_(AlignedTaps::Stride(taps_)),
        bank_((phases + 1) * stride_),
        history_(taps_, static_cast<std::size_t>(std::ceil(step_))) {
    // The prototype at `phases` times the input rate, its gain `phases` there so that each filter's is 1.
    const std::vector<float> h = LowPass(taps * phases, cutoff / static_cast<double>(phases), stop_band_db,
                                           static_cast<double>(phases));
    // Filter p, tap k meets the sample k older than the window's newest: h[k * phases + p].
    for (std::size_t p = 0; p <= phases; ++p)
      for (std::size_t k = 0; k < taps_; ++k) {
        const std::size_t at = k * phases + p;
        bank_.data()[p * stride_ + (taps_ - 1 - k)] = at < h.size() ? h[at] : 0.0f;
      }
    const std::vector<IqSample> zeros(taps_);
    IqSample ignored;
    Dot(zeros.data(), bank_.data(), taps_, &ignored);
  }

  void Reset() {
    history_.Reset();
    offset_ = 0.0;
  }

  std::size_t MaxOutputs(std::size_t count) const {
    return static_cast<std::size_t>(std::ceil(static_cast<double>(count) / step_ + 1.0 / step_)) + 2;
  }

  template <typename OnOutput>
  void Process(const IqSample* in, std::size_t count, OnOutput&& on_output) {
    history_.Feed(in, count, [&](const IqSample* window) {
      // offset_: how far past the window's newest sample the output lies, in samples of the bank's step.
      const double at = offset_ * static_cast<double>(phases_);
      const auto p = std::min(static_cast<std::size_t>(at), phases_ - 1);
      const auto weight = static_cast<float>(at - static_cast<double>(p));
      IqSample earlier, later;
      Dot(window, bank_.data() + p * stride_, taps_, &earlier);
      Dot(window, bank_.data() + (p + 1) * stride_, taps_, &later);
      on_output(earlier + weight * (later - earlier));
      offset_ += step_;
      const double whole = std::floor(offset_);
      offset_ -= whole;
      return static_cast<std::size_t>(whole);
    });
  }

 private:
  double step_;
  std::size_t phases_;
  std::size_t taps_;
  std::size_t stride_;
  AlignedTaps bank_;
  SampleHistory history_;
  double offset_ = 0.0;
};

// A complex oscillator turned by one step per sample, in double precision and
// brought back to unit length each time, so that it neither drifts nor fades.
class Oscillator {
 public:
  explicit Oscillator(double radians_per_sample) : step_(std::polar(1.0, radians_per_sample)) {}
  void Reset() { phasor_ = 1.0; }
  IqSample Next() {
    const IqSample now(phasor_);
    phasor_ *= step_;
    phasor_ /= std::abs(phasor_);
    return now;
  }

 private:
  std::complex<double> step_;
  std::complex<double> phasor_ = 1.0;
};

// Nearest the band's centre, after the first mix, what the sideband filter keeps
// ends this far out; the resampling stages keep everything that would fold within it out.
double BandKeptHz(const AudioBand& band) { return BandHalfWidthHz(band) + std::min(WidestTransitionHz, band.low_hz); }

}  // namespace

// The band's centre is brought to 0 Hz by the first stage, a decimating low-pass
// at the input rate whose taps are turned by the mixing frequency, so that the mix
// itself is done at its output rate (a little above twice the audio rate): each
// output is one dot product over the input, and most of the input's band is thrown
// away there. A polyphase resampler brings that rate to the audio rate. Then the
// band is kept alone (a complex low-pass as wide as the band: the sideband filter),
// its centre mixed back up to where it belongs in the audio, and the real part taken.
struct IqReceiver::Stages {
  explicit Stages(const IqReceiverSettings& settings)
      : input_rate_hz(settings.input_rate_hz),
        audio_rate_hz(IqAudioRateHz(settings.band)),
        decimation(static_cast<std::size_t>(
            std::max(1.0, std::floor(input_rate_hz / (FirstRateOverAudio * audio_rate_hz))))),
        first_rate_hz(input_rate_hz / static_cast<double>(decimation)),
        resampling(audio_rate_hz / first_rate_hz),
        // White noise of a given RMS gives the same audio level at any input rate:
        // the stages keep a tone's amplitude, so noise power in the band falls
        // as audio_rate / input_rate; sqrt(input_rate / audio_rate) brings it back.
        gain(std::sqrt(input_rate_hz / audio_rate_hz)),
        mixing(RadiansPerSample(settings.tuning_offset_hz + BandCentreHz(settings.band), input_rate_hz)),
        first(FirstStageTaps(settings.band), decimation),
        down_mixer(-mixing * static_cast<double>(decimation)),
        resampler(CreateResampler(settings.band)),
        sideband_filter(SidebandTaps(settings.band), 1),
        up_mixer(RadiansPerSample(BandCentreHz(settings.band), audio_rate_hz)),
        decimated(first.MaxOutputs(BlockSamples)),
        resampled(MaxResampledFrames(decimated.size())) {}

  // y[m] = sum_i h[i] x[n+i] exp(-j w (n+i)) = exp(-j w n) sum_i (h[i] exp(-j w i)) x[n+i],
  // with n the first input of output m's window: the taps carry exp(-j w i), the
  // down mixer at the output rate exp(-j w n).
  std::vector<IqSample> FirstStageTaps(const AudioBand& band) const {
    if (decimation == 1) return {IqSample(1.0f)};
    const double kept_hz = BandKeptHz(band);
    const double transition = (first_rate_hz - 2.0 * kept_hz) / input_rate_hz;
    const unsigned length = KaiserLength(DecimatorStopBandDb, transition);
    const std::vector<float> h = LowPass(length, 0.5 / static_cast<double>(decimation), DecimatorStopBandDb, 1.0);
    std::vector<IqSample> taps(h.size());
    for (std::size_t i = 0; i < h.size(); ++i)
      taps[i] = IqSample(std::polar(static_cast<double>(h[i]), -mixing * static_cast<double>(i)));
    return taps;
  }

  // None when the first stage already gives the audio rate.
  std::optional<Resampler> CreateResampler(const AudioBand& band) const {
    if (first_rate_hz == audio_rate_hz) return std::nullopt;
    const double kept_hz = BandKeptHz(band);
    // What lies past the stop edge would fold within kept_hz of 0 Hz at the slower of the two rates.
    const double stop_hz = std::min(first_rate_hz, audio_rate_hz) - kept_hz;
    const double transition = (stop_hz - kept_hz) / first_rate_hz;
    const double cutoff = (stop_hz + kept_hz) / 2.0 / first_rate_hz;
    return std::optional<Resampler>(std::in_place, resampling, KaiserLength(DecimatorStopBandDb, transition), cutoff,
                                    DecimatorStopBandDb, ResamplerPhases);
  }

  // The sideband filter's transition, at most WidestTransitionHz wide; narrower when the
  // band starts low, so that its stop band still begins before the mirror of the low edge.
  std::vector<float> SidebandTaps(const AudioBand& band) const {
    const double transition_hz = std::min(WidestTransitionHz, band.low_hz);
    // The cut-off is the middle of the transition: the pass band then reaches the band's edges.
    const double cutoff_hz = BandHalfWidthHz(band) + transition_hz / 2.0;
    return LowPass(KaiserLength(SidebandStopBandDb, transition_hz / audio_rate_hz), cutoff_hz / audio_rate_hz,
                   SidebandStopBandDb, gain);
  }

  // The resampler's output for `count` inputs: its rate times count, and what the
  // inputs carried over from the call before may complete.
  std::size_t MaxResampledFrames(std::size_t count) const {
    return resampler ? resampler->MaxOutputs(count) : count;
  }

  std::size_t MaxAudioFrames(std::size_t count) const { return MaxResampledFrames(first.MaxOutputs(count)); }

  void Reset() {
    first.Reset();
    down_mixer.Reset();
    if (resampler) resampler->Reset();
    sideband_filter.Reset();
    up_mixer.Reset();
  }

  std::size_t ProcessBlock(const IqSample* iq, std::size_t count, float* audio) {
    std::size_t kept = 0;
    first.Process(iq, count, [&](IqSample out) { decimated[kept++] = out * down_mixer.Next(); });
    const IqSample* at_audio_rate = decimated.data();
    std::size_t frames = kept;
    if (resampler) {
      frames = 0;
      resampler->Process(decimated.data(), kept, [&](IqSample out) { resampled[frames++] = out; });
      at_audio_rate = resampled.data();
    }
    std::size_t heard = 0;
    sideband_filter.Process(at_audio_rate, frames, [&](IqSample out) { audio[heard++] = (out * up_mixer.Next()).real(); });
    return heard;
  }

  double input_rate_hz;
  double audio_rate_hz;
  std::size_t decimation;
  double first_rate_hz;
  double resampling;
  double gain;
  double mixing;
  BlockFir<IqSample> first;
  Oscillator down_mixer;
  std::optional<Resampler> resampler;
  BlockFir<float> sideband_filter;
  Oscillator up_mixer;
  std::vector<IqSample> decimated;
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

void IqReceiver::Reset() { stages_->Reset(); }

std::size_t IqReceiver::MaxAudioFrames(std::size_t iq_count) const { return stages_->MaxAudioFrames(iq_count); }

std::size_t IqReceiver::Process(const IqSample* iq, std::size_t count, float* audio) {
  std::size_t frames = 0;
  for (std::size_t done = 0; done < count; done += BlockSamples) {
    const std::size_t block = std::min(BlockSamples, count - done);
    frames += stages_->ProcessBlock(iq + done, block, audio + frames);
  }
  return frames;
}

}  // namespace quarne
