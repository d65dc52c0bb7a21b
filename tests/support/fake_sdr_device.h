#pragma once
// A software-defined radio that lives in the test process: registered with SoapySDR
// under the driver key "quarne_test_radio", it is found and made as a real one, and
// its stream gives CF32 samples of a signal the test describes (noise, a tone, tone
// bursts), paced in real time or as fast as they are read. It can be unplugged
// (its stream fails or goes silent, it is no longer found nor made) and plugged back.
// Every control may be used from any thread while the device is streaming.

#include <chrono>
#include <complex>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <SoapySDR/Types.hpp>

namespace quarne::testing {

constexpr const char* FakeSdrDriver = "quarne_test_radio";
constexpr const char* FakeSdrLabel = "Test radio";
constexpr const char* FakeSdrSerial = "42";

// What the fake says it can do; set before the device is made.
struct FakeSdrCapabilities {
  SoapySDR::RangeList rate_ranges{SoapySDR::Range(225001.0, 300000.0), SoapySDR::Range(900001.0, 3200000.0)};
  std::vector<double> listed_rates;
  SoapySDR::Range gain_range{0.0, 49.6};
  bool has_gain_mode = true;
  bool has_frequency_correction = true;
};

// What the device was told, as it last heard it.
struct FakeSdrSettingsSeen {
  double rate_hz = 0.0;
  double frequency_hz = 0.0;
  std::optional<double> correction_ppm;
  std::optional<bool> automatic_gain;
  std::optional<double> gain_db;
  std::optional<std::size_t> transfer_bytes;  // the stream's `bufflen`
  bool streaming = false;
};

// The samples: complex noise of `noise_rms` plus a tone `tone_offset_hz` from the
// centre frequency. With a burst period the tone sounds only for `burst_length_s`
// of every `burst_period_s`, the first at `first_burst_s`.
struct FakeSdrSignal {
  double noise_rms = 0.01;
  double tone_offset_hz = 0.0;
  double tone_amplitude = 0.0;
  double burst_period_s = 0.0;
  double burst_length_s = 0.0;
  double first_burst_s = 0.0;
};

// How an unplugged device's stream behaves until it is closed.
enum class FakeSdrAbsence { ReadErrors, OnlyTimeouts };

class FakeSdrRadio {
 public:
  using Clock = std::chrono::steady_clock;

  // Registers the driver once per process, plugs the radio in and puts every
  // control back to its default. Not while a device of it is open.
  static FakeSdrRadio& Reset();
  static FakeSdrRadio& Instance();

  void SetCapabilities(const FakeSdrCapabilities& capabilities);
  FakeSdrCapabilities capabilities() const;
  void SetSignal(const FakeSdrSignal& signal);
  FakeSdrSignal signal() const;
  // Real time (the default): a read waits until its samples would have come.
  void SetRealTime(bool real_time);
  void Unplug(FakeSdrAbsence how);
  void PlugBack();
  bool plugged() const;

  FakeSdrSettingsSeen settings_seen() const;
  int makes() const;
  int devices_open() const;
  // When each burst's first sample was handed over by a read.
  std::vector<Clock::time_point> burst_handovers() const;
  // The CPU time the reads spent making samples, on whichever thread read them.
  std::chrono::nanoseconds generation_cpu() const;
  // The CPU time of the thread that reads the stream, as of its latest read: with
  // generation_cpu, what that thread costs besides the fake.
  std::chrono::nanoseconds reader_thread_cpu() const;

  // For the device itself.
  void Note(const std::function<void(FakeSdrSettingsSeen&)>& change);
  void DeviceMade();
  void DeviceGone();
  int Read(std::complex<float>* samples, std::size_t count, long timeout_us);
  void StartStream();
  void StopStream();

 private:
  FakeSdrRadio() = default;
  bool InBurst(std::uint64_t sample_index) const;
  void Generate(std::complex<float>* samples, std::size_t count);

  mutable std::mutex mutex_;
  FakeSdrCapabilities capabilities_;
  FakeSdrSettingsSeen seen_;
  FakeSdrSignal signal_;
  bool real_time_ = true;
  bool plugged_ = true;
  FakeSdrAbsence absence_ = FakeSdrAbsence::ReadErrors;
  int makes_ = 0;
  int devices_open_ = 0;
  std::vector<Clock::time_point> burst_handovers_;
  // The stream's state.
  std::uint64_t samples_given_ = 0;
  Clock::time_point stream_start_;
  std::vector<std::complex<float>> noise_;  // a table read with a stride, cheaper than drawing
  std::size_t noise_at_ = 0;
  std::complex<double> tone_phasor_{1.0, 0.0};
  std::chrono::nanoseconds generation_cpu_{0};
  std::chrono::nanoseconds reader_thread_cpu_{0};
};

}  // namespace quarne::testing
