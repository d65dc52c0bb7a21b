#pragma once
// Sound made by the tests themselves: noise, tone bursts shaped like meteor echoes
// (fast rise, exponential decay), mains hum, and the WAV and raw files that carry it.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "machine/serial_port.h"
#include "control/station_state.h"

namespace quarne::testing {

// A station listening on COM1 in English at threshold 10, as the audio tests run it.
inline StationState StationOnCom1() {
  StationState state;
  state.settings.Language = "GB";
  state.settings.PortName = "COM1";
  state.settings.PortBase = Com1Base;
  state.settings.Threshold = 10;
  return state;
}

struct ToneBurst {
  double start_s = 0.0;
  double duration_s = 0.5;  // from the start to the end of its decay
  double peak = 0.1;        // amplitude, full scale 1
  double frequency_hz = 1000.0;
};

// The rise of a burst, and its decay: the amplitude falls by e^4 over the duration.
constexpr double BurstRiseS = 0.01;
constexpr double BurstDecayFoldings = 4.0;

inline std::vector<float> WhiteNoise(double seconds, double rate_hz, double rms, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<float> gauss(0.0f, static_cast<float>(rms));
  std::vector<float> samples(static_cast<std::size_t>(seconds * rate_hz));
  for (float& sample : samples) sample = gauss(random);
  return samples;
}

inline double BurstAmplitudeAt(const ToneBurst& burst, double t_s) {
  const double since_s = t_s - burst.start_s;
  if (since_s < 0.0 || since_s >= burst.duration_s) return 0.0;
  const double rise = std::min(1.0, since_s / BurstRiseS);
  return burst.peak * rise * std::exp(-BurstDecayFoldings * since_s / burst.duration_s);
}

inline void AddBurst(std::vector<float>& samples, double rate_hz, const ToneBurst& burst) {
  const auto first = static_cast<std::size_t>(std::max(0.0, burst.start_s * rate_hz));
  const auto last = std::min(samples.size(), static_cast<std::size_t>((burst.start_s + burst.duration_s) * rate_hz) + 1);
  for (std::size_t i = first; i < last; ++i) {
    const double t_s = static_cast<double>(i) / rate_hz;
    samples[i] += static_cast<float>(BurstAmplitudeAt(burst, t_s) *
                                     std::sin(2.0 * std::numbers::pi * burst.frequency_hz * t_s));
  }
}

inline void AddSine(std::vector<float>& samples, double rate_hz, double frequency_hz, double amplitude) {
  for (std::size_t i = 0; i < samples.size(); ++i)
    samples[i] += static_cast<float>(amplitude * std::sin(2.0 * std::numbers::pi * frequency_hz *
                                                          static_cast<double>(i) / rate_hz));
}

// The in-band RMS of white noise of `rms` at `rate_hz`, for the default 300-3000 Hz band.
inline double InBandNoiseRms(double rms, double rate_hz) {
  return rms * std::sqrt(2700.0 / (rate_hz / 2.0));
}

// The peak amplitude of a tone whose power is `snr_db` above the noise in the band.
inline double PeakForSnr(double snr_db, double noise_rms, double rate_hz) {
  return std::numbers::sqrt2 * InBandNoiseRms(noise_rms, rate_hz) * std::pow(10.0, snr_db / 20.0);
}

// Twelve seconds of noise with two one-second bursts 20 dB over it, at 6 and 9 s: the
// real-time capture test plays it through SDL's disk driver, and the station's counts
// on it are asserted on the same sound replayed in virtual time.
struct TwoBurstSound {
  static constexpr double RateHz = 48000;  // SDL's disk driver's rate when the device gives none
  static constexpr double NoiseRms = 0.05;
  static constexpr double LengthS = 12.0;
  static constexpr unsigned NoiseSeed = 61;
  // Four times the default floor rate: a quarter of the reads per sample, so the
  // calibration's climb from 128 takes a second or two of real time, not ten.
  static constexpr const char* QuickCalibration = ",rate=40000";

  static std::vector<ToneBurst> Bursts() {
    return {{6.0, 1.0, PeakForSnr(20.0, NoiseRms, RateHz)}, {9.0, 1.0, PeakForSnr(20.0, NoiseRms, RateHz)}};
  }
  static std::vector<float> Samples() {
    std::vector<float> sound = WhiteNoise(LengthS, RateHz, NoiseRms, NoiseSeed);
    for (const ToneBurst& burst : Bursts()) AddBurst(sound, RateHz, burst);
    return sound;
  }
};

inline std::int16_t ToInt16(float sample) {
  return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 32767.0f / 32768.0f) * 32768.0f));
}

inline void PutLittleEndian(std::string& bytes, std::uint32_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF WAVE file, each sample on all `channels`: PCM of `bits` 8 or 16, or with
// `bits` 32 and `format_tag` 3, IEEE float (a format the box refuses).
inline std::string WavBytes(const std::vector<float>& samples, std::uint32_t rate_hz, int bits = 16,
                            int channels = 1, std::uint16_t format_tag = 1) {
  const std::uint32_t bytes_per_sample = static_cast<std::uint32_t>(bits / 8);
  const std::uint32_t block_align = bytes_per_sample * static_cast<std::uint32_t>(channels);
  const auto data_bytes = static_cast<std::uint32_t>(samples.size()) * block_align;
  std::string bytes = "RIFF";
  PutLittleEndian(bytes, 36 + data_bytes, 4);
  bytes += "WAVEfmt ";
  PutLittleEndian(bytes, 16, 4);
  PutLittleEndian(bytes, format_tag, 2);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(channels), 2);
  PutLittleEndian(bytes, rate_hz, 4);
  PutLittleEndian(bytes, rate_hz * block_align, 4);
  PutLittleEndian(bytes, block_align, 2);
  PutLittleEndian(bytes, static_cast<std::uint32_t>(bits), 2);
  bytes += "data";
  PutLittleEndian(bytes, data_bytes, 4);
  bytes.reserve(bytes.size() + data_bytes);
  for (const float sample : samples) {
    for (int channel = 0; channel < channels; ++channel) {
      if (bits == 32) {
        std::uint32_t word = 0;
        std::memcpy(&word, &sample, sizeof word);
        PutLittleEndian(bytes, word, 4);
      } else if (bits == 8) {
        const long value = std::lround(std::clamp(sample, -1.0f, 1.0f) * 127.0f) + 128;
        bytes.push_back(static_cast<char>(static_cast<std::uint8_t>(value)));
      } else {
        PutLittleEndian(bytes, static_cast<std::uint16_t>(ToInt16(sample)), 2);
      }
    }
  }
  return bytes;
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Raw 32-bit float samples in the machine's byte order, as SDL's disk driver reads them.
inline void WriteRawFloat(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(samples.data()),
            static_cast<std::streamsize>(samples.size() * sizeof(float)));
}

}  // namespace quarne::testing
