#include "support/corpus_nights.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>

#include "boxes/audio_envelope.h"
#include "support/audio_fixtures.h"
#include "support/iq_fixtures.h"

namespace quarne::testing {

namespace {

// The noise the station hears in its band: about -50 dBFS of the sound card, so that
// the loudest echo (40 dB over it) stays below full scale; for the radio, about 6 cu8
// counts over the whole 16 kHz, a quarter of it in the kilohertz heard.
constexpr double WavNoiseRms = 0.003;
constexpr double IqNoiseRms = 0.04;
constexpr double IqHeardBandHz = 1000.0;
// The receiver's audio filter, as an SSB receiver's: what the WAV's noise is limited to.
constexpr double ReceiverLowHz = 300.0, ReceiverHighHz = 2700.0;

constexpr double QuietStartS = 30.0;  // the first calibration, on noise alone
constexpr double PingRiseS = 0.004;
constexpr double OverdenseRiseS = 0.15;
constexpr double ClickS = 0.005;
constexpr double AircraftDriftHz = 100.0, AircraftDriftS = 30.0;

double Ratio(double snr_db) { return std::pow(10.0, snr_db / 20.0); }

// Amplitude over the noise (1 is the noise's RMS in the band heard) and frequency
// from the beat note of an event `dt` seconds after its start; 0 once it is over.
struct Tone {
  double amplitude = 0.0;
  double offset_hz = 0.0;
};

// How long an event sounds: a ping's decay and an overdense echo's tail go on below
// the noise for a while after the truth's end.
double SoundsUntil(const TruthEvent& event) {
  switch (event.kind) {
    case TruthKind::Ping: return event.end_s + 3.0 * event.decay_s;
    case TruthKind::Overdense: return event.end_s + 0.3 * (event.end_s - event.start_s);
    default: return event.end_s;
  }
}

Tone ToneAt(const TruthEvent& event, double dt) {
  const double r = Ratio(event.snr_db);
  const double length_s = event.end_s - event.start_s;
  switch (event.kind) {
    case TruthKind::Ping:
      return {r * std::min(1.0, dt / PingRiseS) * std::exp(-dt / event.decay_s), event.doppler_hz};
    case TruthKind::Overdense: {
      // A rise, a body that wavers as the trail breaks up and drifts in the wind, then
      // the decay down to the noise at the truth's end and on below it.
      const double body_s = 0.75 * length_s;
      const double drift_hz = event.doppler_hz + 1.5 * dt;
      if (dt < body_s)
        return {r * std::min(1.0, dt / OverdenseRiseS) * (1.0 + 0.25 * std::sin(2.0 * std::numbers::pi * dt / 0.9)),
                drift_hz};
      return {r * std::exp(-std::log(r) * (dt - body_s) / (length_s - body_s)), drift_hz};
    }
    case TruthKind::Aircraft: {
      // Seconds of rise and fall, a flutter, and the Doppler sweeping through the beat.
      const double shape = std::sin(std::numbers::pi * dt / length_s);
      const double flutter = 1.0 + 0.15 * std::sin(2.0 * std::numbers::pi * 1.3 * dt);
      return {r * shape * shape * flutter, event.doppler_hz - AircraftDriftHz * dt / AircraftDriftS};
    }
    case TruthKind::Click: return {};
  }
  return {};
}

// The weak carrier of the transmitter at the beat note, fading between about -6 and
// +2 dB over the noise.
double CarrierAmplitude(double t_s) {
  return Ratio(-2.0 + 4.0 * std::sin(2.0 * std::numbers::pi * t_s / 53.0) * std::sin(2.0 * std::numbers::pi * t_s / 311.0));
}

// The night a sample at a time: noise, carrier, events; the tones' phases kept per
// event so that their frequency may change.
class NightSignal {
 public:
  NightSignal(const CorpusNight& night, double rate_hz, unsigned noise_seed)
      : night_(night), rate_hz_(rate_hz), random_(noise_seed), phases_(night.events.size(), 0.0) {}

  // The click's strength when one sounds at sample `index`, else 0; the tones summed
  // as a complex number of amplitude over the noise, phase from the centre.
  void At(std::uint64_t index, double& click_ratio, std::complex<double>& tones) {
    const double t_s = static_cast<double>(index) / rate_hz_;
    while (next_ < night_.events.size() && night_.events[next_].start_s <= t_s) active_.push_back(next_++);
    click_ratio = 0.0;
    carrier_phase_ += CorpusBeatHz / rate_hz_;
    carrier_phase_ -= std::floor(carrier_phase_);
    tones = std::polar(CarrierAmplitude(t_s), 2.0 * std::numbers::pi * carrier_phase_);
    for (std::size_t k = 0; k < active_.size();) {
      const std::size_t e = active_[k];
      const TruthEvent& event = night_.events[e];
      if (t_s >= SoundsUntil(event)) {
        active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(k));
        continue;
      }
      ++k;
      if (event.kind == TruthKind::Click) {
        click_ratio = std::max(click_ratio, Ratio(event.snr_db));
        continue;
      }
      const Tone tone = ToneAt(event, t_s - event.start_s);
      phases_[e] += (CorpusBeatHz + tone.offset_hz) / rate_hz_;
      phases_[e] -= std::floor(phases_[e]);
      tones += std::polar(tone.amplitude, 2.0 * std::numbers::pi * phases_[e]);
    }
  }

  std::mt19937& random() { return random_; }

 private:
  const CorpusNight& night_;
  double rate_hz_;
  std::mt19937 random_;
  std::vector<double> phases_;
  double carrier_phase_ = 0.0;
  std::vector<std::size_t> active_;
  std::size_t next_ = 0;
};

TruthEvent Ping(double start_s, double snr_db, double decay_s, double doppler_hz) {
  // Back at the noise when the decay has taken the SNR to 0 dB.
  const double end_s = start_s + std::max(0.05, decay_s * std::log(Ratio(snr_db)));
  return {TruthKind::Ping, start_s, end_s, snr_db, doppler_hz, decay_s};
}

TruthEvent Overdense(double start_s, double length_s, double snr_db, double doppler_hz) {
  return {TruthKind::Overdense, start_s, start_s + length_s, snr_db, doppler_hz, 0.0};
}

}  // namespace

const char* TruthKindName(TruthKind kind) {
  switch (kind) {
    case TruthKind::Ping: return "ping";
    case TruthKind::Overdense: return "overdense";
    case TruthKind::Click: return "click";
    case TruthKind::Aircraft: return "aircraft";
  }
  return "?";
}

CorpusNight PlanNight(const NightPlan& plan) {
  CorpusNight night{plan, {}, QuietStartS};
  std::mt19937 random(plan.seed);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  auto between = [&](double low, double high) { return low + (high - low) * unit(random); };
  // Each draw in a statement of its own: the order of a call's arguments, or of an
  // operator's operands, is the compiler's, and the night must be the same from any.
  auto doppler = [&](double low, double high) {
    const double sign = unit(random) < 0.5 ? -1.0 : 1.0;
    return sign * between(low, high);
  };
  double t_s = QuietStartS;
  if (plan.echoes_in_first_calibration) {
    // The calibration climbs from its first count a second after the power-on; these
    // two are under way while it nears its band.
    night.events.push_back(Overdense(1.05, 2.5, 35.0, doppler(2.0, 8.0)));
    night.events.push_back(Overdense(4.5, 5.0, 35.0, doppler(2.0, 8.0)));
    night.quiet_start_s = 0.0;
    t_s = 20.0;
  }
  std::vector<double> bins;
  bool aircraft_done = false;
  while (t_s < plan.length_s - 25.0) {
    TruthEvent event;
    const double pick = unit(random);
    if (!aircraft_done && t_s > plan.length_s / 2.0) {
      aircraft_done = true;
      const double length_s = between(30.0, 40.0);
      event = {TruthKind::Aircraft, t_s, t_s + length_s, between(15.0, 22.0), 50.0, 0.0};
    } else if (pick < 0.1) {
      const double shift_hz = doppler(2.0, 15.0);
      const double snr_db = between(25.0, 38.0);
      const double length_s = between(1.0, 10.0);
      event = Overdense(t_s, length_s, snr_db, shift_hz);
    } else if (pick < 0.2) {
      event = {TruthKind::Click, t_s, t_s + ClickS, between(20.0, 35.0), 0.0, 0.0};
    } else {
      if (bins.empty()) {
        bins.assign(std::begin(PingSnrBins), std::end(PingSnrBins));
        std::shuffle(bins.begin(), bins.end(), random);
      }
      const double shift_hz = doppler(3.0, 40.0);
      const double decay_s = between(0.1, 0.5);
      event = Ping(t_s, bins.back(), decay_s, shift_hz);
      bins.pop_back();
    }
    night.events.push_back(event);
    t_s = SoundsUntil(event) + between(7.0, 12.0);
  }
  return night;
}

CorpusNight QuietCopy(const CorpusNight& night, double length_s) {
  CorpusNight quiet = night;
  quiet.plan.length_s = length_s;
  quiet.plan.echoes_in_first_calibration = false;
  quiet.events.clear();
  quiet.quiet_start_s = length_s;
  return quiet;
}

void WriteNightWav(const CorpusNight& night, const std::filesystem::path& wav) {
  const auto count = static_cast<std::uint64_t>(night.plan.length_s * CorpusWavRateHz);
  NightSignal signal(night, CorpusWavRateHz, night.plan.seed * 7919u + 1u);
  std::normal_distribution<double> gauss(0.0, 1.0);
  // Two second-order sections each way: the receiver's filter. White noise of unit
  // RMS keeps about (2700 - 300) / 4000 of its power through it.
  Biquad high_1 = Biquad::HighPass(ReceiverLowHz, CorpusWavRateHz, 0.5412);
  Biquad high_2 = Biquad::HighPass(ReceiverLowHz, CorpusWavRateHz, 1.3066);
  Biquad low_1 = Biquad::LowPass(ReceiverHighHz, CorpusWavRateHz, 0.5412);
  Biquad low_2 = Biquad::LowPass(ReceiverHighHz, CorpusWavRateHz, 1.3066);
  const double white_rms = WavNoiseRms / std::sqrt((ReceiverHighHz - ReceiverLowHz) / (CorpusWavRateHz / 2.0));
  const double tone_scale = std::numbers::sqrt2 * WavNoiseRms;
  std::vector<float> sound(static_cast<std::size_t>(count));
  for (std::uint64_t i = 0; i < count; ++i) {
    double click = 0.0;
    std::complex<double> tones;
    signal.At(i, click, tones);
    // A click is interference through the same receiver: broadband, then filtered.
    const double white = white_rms * gauss(signal.random()) * (1.0 + click);
    const double heard = low_2.Filter(low_1.Filter(high_2.Filter(high_1.Filter(white))));
    sound[i] = static_cast<float>(heard + tone_scale * tones.real());
  }
  WriteBytes(wav, WavBytes(sound, static_cast<std::uint32_t>(CorpusWavRateHz)));
}

void WriteNightIq(const CorpusNight& night, const std::filesystem::path& base) {
  const auto count = static_cast<std::uint64_t>(night.plan.length_s * CorpusIqRateHz);
  NightSignal signal(night, CorpusIqRateHz, night.plan.seed * 7919u + 2u);
  std::normal_distribution<double> gauss(0.0, IqNoiseRms / std::numbers::sqrt2);
  const double tone_scale = IqNoiseRms * std::sqrt(IqHeardBandHz / CorpusIqRateHz);
  IqDataWriter data(SigmfDataPath(base), IqSampleFormat::Cu8);
  constexpr std::size_t Piece = 16000;
  IqSamples samples(Piece);
  for (std::uint64_t written = 0; written < count; written += Piece) {
    const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(Piece, count - written));
    for (std::size_t k = 0; k < n; ++k) {
      double click = 0.0;
      std::complex<double> tones;
      signal.At(written + k, click, tones);
      const double gain = 1.0 + click;
      const double imaginary = gauss(signal.random());
      const double real = gauss(signal.random());
      const std::complex<double> z = std::complex<double>(real, imaginary) * gain + tone_scale * tones;
      samples[k] = {static_cast<float>(std::clamp(z.real(), -1.0, 1.0)), static_cast<float>(std::clamp(z.imag(), -1.0, 1.0))};
    }
    data.Append(samples.data(), n);
  }
  WriteSigmfMeta(base, "cu8", CorpusIqRateHz, CorpusIqCentreHz);
}

}  // namespace quarne::testing
