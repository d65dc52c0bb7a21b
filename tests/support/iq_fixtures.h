#pragma once
// IQ made by the tests themselves: complex noise, steady carriers, bursts shaped like
// meteor echoes with their Doppler shift, and the SigMF and raw files that carry them.
// Long recordings are generated and written a piece at a time.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <numbers>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "boxes/iq_samples.h"
#include "support/audio_fixtures.h"

namespace quarne::testing {

using IqSamples = std::vector<std::complex<float>>;

struct IqBurst {
  double start_s = 0.0;
  double duration_s = 0.5;   // 0.2 to 5 s, from the start to the end of its decay
  double peak = 0.1;         // amplitude, full scale 1
  double offset_hz = 1000.0;  // from the centre frequency, as the burst starts
  double doppler_hz = 0.0;   // the shift it has reached at its end, from offset_hz
  bool doppler_drifts = true;  // false: the whole burst is doppler_hz off offset_hz
};

// The same rise and e^4 decay as the sound fixtures' tone bursts.
inline double IqBurstAmplitudeAt(const IqBurst& burst, double t_s) {
  return BurstAmplitudeAt(ToneBurst{burst.start_s, burst.duration_s, burst.peak, burst.offset_hz}, t_s);
}

inline double IqBurstFrequencyAt(const IqBurst& burst, double t_s) {
  const double since_s = t_s - burst.start_s;
  if (!burst.doppler_drifts) return burst.offset_hz + burst.doppler_hz;
  return burst.offset_hz + burst.doppler_hz * since_s / burst.duration_s;
}

// Cycles turned since the burst's start: the frequency above, integrated.
inline double IqBurstCyclesAt(const IqBurst& burst, double t_s) {
  const double since_s = t_s - burst.start_s;
  if (!burst.doppler_drifts) return (burst.offset_hz + burst.doppler_hz) * since_s;
  return burst.offset_hz * since_s + 0.5 * burst.doppler_hz * since_s * since_s / burst.duration_s;
}

inline std::complex<float> Turned(double amplitude, double cycles) {
  const double angle = 2.0 * std::numbers::pi * (cycles - std::floor(cycles));
  return {static_cast<float>(amplitude * std::cos(angle)), static_cast<float>(amplitude * std::sin(angle))};
}

// Adds a steady carrier `offset_hz` from the centre to `count` samples starting at
// sample `first_index` of the recording.
inline void AddCarrier(std::complex<float>* samples, std::size_t count, std::uint64_t first_index, double rate_hz,
                       double offset_hz, double amplitude) {
  for (std::size_t i = 0; i < count; ++i)
    samples[i] += Turned(amplitude, offset_hz * static_cast<double>(first_index + i) / rate_hz);
}

inline void AddCarrier(IqSamples& samples, double rate_hz, double offset_hz, double amplitude) {
  AddCarrier(samples.data(), samples.size(), 0, rate_hz, offset_hz, amplitude);
}

inline void AddIqBurst(std::complex<float>* samples, std::size_t count, std::uint64_t first_index, double rate_hz,
                       const IqBurst& burst) {
  const auto burst_first = static_cast<std::uint64_t>(std::max(0.0, std::ceil(burst.start_s * rate_hz)));
  const auto burst_end = static_cast<std::uint64_t>((burst.start_s + burst.duration_s) * rate_hz) + 1;
  const std::uint64_t first = std::max(first_index, burst_first);
  const std::uint64_t end = std::min<std::uint64_t>(first_index + count, burst_end);
  for (std::uint64_t index = first; index < end; ++index) {
    const double t_s = static_cast<double>(index) / rate_hz;
    samples[index - first_index] += Turned(IqBurstAmplitudeAt(burst, t_s), IqBurstCyclesAt(burst, t_s));
  }
}

inline void AddIqBurst(IqSamples& samples, double rate_hz, const IqBurst& burst) {
  AddIqBurst(samples.data(), samples.size(), 0, rate_hz, burst);
}

// Noise, carriers and bursts generated in order, a piece at a time: for a seed, the
// samples are the same whatever the sizes of the pieces asked for.
class IqScene {
 public:
  // `noise_rms` is the RMS of the complex noise, |z| squared averaged; 0: none.
  IqScene(double rate_hz, double noise_rms, unsigned seed)
      : rate_hz_(rate_hz), component_rms_(static_cast<float>(noise_rms / std::numbers::sqrt2)), random_(seed) {}

  IqScene& WithCarrier(double offset_hz, double amplitude) {
    carriers_.push_back({offset_hz, amplitude});
    return *this;
  }
  IqScene& WithBurst(const IqBurst& burst) {
    bursts_.push_back(burst);
    return *this;
  }

  double rate_hz() const { return rate_hz_; }
  std::uint64_t next_index() const { return next_index_; }

  void Next(std::complex<float>* samples, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      const float in_phase = component_rms_ * gauss_(random_);
      const float quadrature = component_rms_ * gauss_(random_);
      samples[i] = {in_phase, quadrature};
    }
    for (const Carrier& carrier : carriers_)
      AddCarrier(samples, count, next_index_, rate_hz_, carrier.offset_hz, carrier.amplitude);
    for (const IqBurst& burst : bursts_) AddIqBurst(samples, count, next_index_, rate_hz_, burst);
    next_index_ += count;
  }
  IqSamples Next(std::size_t count) {
    IqSamples samples(count);
    Next(samples.data(), count);
    return samples;
  }
  IqSamples NextSeconds(double seconds) { return Next(static_cast<std::size_t>(seconds * rate_hz_)); }

 private:
  struct Carrier {
    double offset_hz, amplitude;
  };
  double rate_hz_;
  float component_rms_;
  std::mt19937 random_;
  std::normal_distribution<float> gauss_{0.0f, 1.0f};
  std::vector<Carrier> carriers_;
  std::vector<IqBurst> bursts_;
  std::uint64_t next_index_ = 0;
};

inline IqSamples ComplexNoise(std::size_t count, double rms, unsigned seed) {
  return IqScene(1.0, rms, seed).Next(count);
}

// The largest difference per component between a sample and what its format keeps.
inline double IqQuantizationError(IqSampleFormat format) {
  switch (format) {
    case IqSampleFormat::Cu8: return 0.5 / 127.5;
    case IqSampleFormat::Cs16Le: return 0.5 / 32768.0;
    case IqSampleFormat::Cf32Le: return 0.0;
  }
  return 0.0;
}

inline void AppendIqComponent(std::string& bytes, IqSampleFormat format, float value) {
  switch (format) {
    case IqSampleFormat::Cu8:
      bytes.push_back(static_cast<char>(std::clamp(std::lround(value * 127.5 + 127.5), 0L, 255L)));
      return;
    case IqSampleFormat::Cs16Le: {
      const auto word = static_cast<std::uint16_t>(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
      PutLittleEndian(bytes, word, 2);
      return;
    }
    case IqSampleFormat::Cf32Le: {
      std::uint32_t word = 0;
      std::memcpy(&word, &value, sizeof word);
      PutLittleEndian(bytes, word, 4);
      return;
    }
  }
}

inline std::string IqBytes(const std::complex<float>* samples, std::size_t count, IqSampleFormat format) {
  std::string bytes;
  bytes.reserve(count * IqSampleBytes(format));
  for (std::size_t i = 0; i < count; ++i) {
    AppendIqComponent(bytes, format, samples[i].real());
    AppendIqComponent(bytes, format, samples[i].imag());
  }
  return bytes;
}

inline std::string IqBytes(const IqSamples& samples, IqSampleFormat format) {
  return IqBytes(samples.data(), samples.size(), format);
}

// A data file written a piece at a time.
class IqDataWriter {
 public:
  IqDataWriter(const std::filesystem::path& path, IqSampleFormat format)
      : out_(path, std::ios::binary | std::ios::trunc), format_(format) {}
  void Append(const std::complex<float>* samples, std::size_t count) {
    const std::string bytes = IqBytes(samples, count, format_);
    out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void Append(const IqSamples& samples) { Append(samples.data(), samples.size()); }

 private:
  std::ofstream out_;
  IqSampleFormat format_;
};

inline void WriteRawIq(const std::filesystem::path& path, const IqSamples& samples, IqSampleFormat format) {
  IqDataWriter(path, format).Append(samples);
}

inline std::filesystem::path SigmfMetaPath(const std::filesystem::path& base) { return base.string() + ".sigmf-meta"; }
inline std::filesystem::path SigmfDataPath(const std::filesystem::path& base) { return base.string() + ".sigmf-data"; }

// The metadata of a recording of one capture; `datatype` is written as given, taken
// or not.
inline std::string SigmfMetaText(const std::string& datatype, double rate_hz, double centre_hz,
                                 std::uint64_t sample_start = 0) {
  const nlohmann::json meta = {
      {"global", {{"core:datatype", datatype}, {"core:sample_rate", rate_hz}, {"core:version", "1.0.0"}}},
      {"captures", {{{"core:sample_start", sample_start}, {"core:frequency", centre_hz}}}},
      {"annotations", nlohmann::json::array()},
  };
  return meta.dump(2);
}

inline void WriteSigmfMeta(const std::filesystem::path& base, const std::string& datatype, double rate_hz,
                           double centre_hz, std::uint64_t sample_start = 0) {
  WriteBytes(SigmfMetaPath(base), SigmfMetaText(datatype, rate_hz, centre_hz, sample_start));
}

inline IqSampleFormat FormatOfDatatype(const std::string& datatype) {
  const std::optional<IqSampleFormat> format = IqFormatOfSigmfDatatype(datatype);
  if (!format) throw std::invalid_argument("no IQ fixture of datatype " + datatype);
  return *format;
}

// base.sigmf-meta and base.sigmf-data; `datatype` is "cu8", "ci16_le" or "cf32_le".
inline void WriteSigmf(const std::filesystem::path& base, const IqSamples& samples, double rate_hz, double centre_hz,
                       const std::string& datatype) {
  WriteRawIq(SigmfDataPath(base), samples, FormatOfDatatype(datatype));
  WriteSigmfMeta(base, datatype, rate_hz, centre_hz);
}

// `seconds` of `scene` as a SigMF recording, generated and written a second at a
// time: a night's worth never has to be in memory at once.
inline void WriteSigmfScene(const std::filesystem::path& base, IqScene& scene, double seconds, double centre_hz,
                            const std::string& datatype) {
  IqDataWriter data(SigmfDataPath(base), FormatOfDatatype(datatype));
  const auto total = static_cast<std::uint64_t>(seconds * scene.rate_hz());
  const auto piece = std::max<std::size_t>(1, static_cast<std::size_t>(scene.rate_hz()));
  IqSamples samples(piece);
  for (std::uint64_t written = 0; written < total; written += piece) {
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(piece, total - written));
    scene.Next(samples.data(), count);
    data.Append(samples.data(), count);
  }
  WriteSigmfMeta(base, datatype, scene.rate_hz(), centre_hz);
}

}  // namespace quarne::testing
