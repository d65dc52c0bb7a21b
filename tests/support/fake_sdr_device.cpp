// Included by path from the benchmarks too, which do not link the tests' support.
#include "support/fake_sdr_device.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Registry.hpp>
#include <SoapySDR/Version.hpp>

#include <cmath>
#include <ctime>
#include <numbers>
#include <random>
#include <stdexcept>
#include <thread>

namespace quarne::testing {

namespace {

constexpr std::size_t NoiseTableSize = 1 << 17;
// Odd, so the table is walked through in a different order on each pass.
constexpr std::size_t NoiseStride = 7919;
constexpr std::size_t DongleDefaultTransferBytes = 262144;

std::chrono::nanoseconds ThreadCpuNow() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

class FakeSdrDevice final : public SoapySDR::Device {
 public:
  using SoapySDR::Device::getFrequency;
  using SoapySDR::Device::getGain;
  using SoapySDR::Device::getGainRange;
  using SoapySDR::Device::setFrequency;
  using SoapySDR::Device::setGain;

  explicit FakeSdrDevice(FakeSdrRadio& radio) : radio_(radio) { radio_.DeviceMade(); }
  ~FakeSdrDevice() override { radio_.DeviceGone(); }

  std::string getDriverKey() const override { return FakeSdrDriver; }
  std::string getHardwareKey() const override { return "Test radio hardware"; }
  std::size_t getNumChannels(const int direction) const override { return direction == SOAPY_SDR_RX ? 1 : 0; }
  std::vector<std::string> getStreamFormats(const int, const std::size_t) const override { return {SOAPY_SDR_CF32}; }
  std::string getNativeStreamFormat(const int, const std::size_t, double& full_scale) const override {
    full_scale = 1.0;
    return SOAPY_SDR_CF32;
  }

  SoapySDR::Stream* setupStream(const int direction, const std::string& format, const std::vector<std::size_t>& channels,
                                const SoapySDR::Kwargs& arguments) override {
    if (direction != SOAPY_SDR_RX || format != SOAPY_SDR_CF32 || channels.size() > 1 ||
        (channels.size() == 1 && channels.front() != 0))
      throw std::runtime_error("the test radio streams CF32 from channel 0 only");
    // As a dongle does: transfers of `bufflen` bytes of 8-bit I and Q, half a second's
    // worth at 262144 bytes when not asked.
    const auto bufflen = arguments.find("bufflen");
    const std::size_t bytes = bufflen == arguments.end() ? DongleDefaultTransferBytes : std::stoul(bufflen->second);
    transfer_samples_ = std::max<std::size_t>(1, bytes / 2);
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.transfer_bytes = bytes; });
    return reinterpret_cast<SoapySDR::Stream*>(&radio_);
  }
  void closeStream(SoapySDR::Stream*) override {}
  std::size_t getStreamMTU(SoapySDR::Stream*) const override { return transfer_samples_; }
  int activateStream(SoapySDR::Stream*, const int, const long long, const std::size_t) override {
    radio_.StartStream();
    return 0;
  }
  int deactivateStream(SoapySDR::Stream*, const int, const long long) override {
    radio_.StopStream();
    return 0;
  }
  int readStream(SoapySDR::Stream*, void* const* buffers, const std::size_t count, int& flags, long long& time_ns,
                 const long timeout_us) override {
    flags = 0;
    time_ns = 0;
    return radio_.Read(static_cast<std::complex<float>*>(buffers[0]), std::min(count, transfer_samples_), timeout_us);
  }

  std::vector<double> listSampleRates(const int, const std::size_t) const override {
    return radio_.capabilities().listed_rates;
  }
  SoapySDR::RangeList getSampleRateRange(const int, const std::size_t) const override {
    return radio_.capabilities().rate_ranges;
  }
  void setSampleRate(const int, const std::size_t, const double rate_hz) override {
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.rate_hz = rate_hz; });
  }
  double getSampleRate(const int, const std::size_t) const override { return radio_.settings_seen().rate_hz; }

  void setFrequency(const int, const std::size_t, const double frequency_hz, const SoapySDR::Kwargs&) override {
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.frequency_hz = frequency_hz; });
  }
  double getFrequency(const int, const std::size_t) const override { return radio_.settings_seen().frequency_hz; }
  bool hasFrequencyCorrection(const int, const std::size_t) const override {
    return radio_.capabilities().has_frequency_correction;
  }
  void setFrequencyCorrection(const int, const std::size_t, const double ppm) override {
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.correction_ppm = ppm; });
  }
  double getFrequencyCorrection(const int, const std::size_t) const override {
    return radio_.settings_seen().correction_ppm.value_or(0.0);
  }

  std::vector<std::string> listGains(const int, const std::size_t) const override { return {"TUNER"}; }
  bool hasGainMode(const int, const std::size_t) const override { return radio_.capabilities().has_gain_mode; }
  void setGainMode(const int, const std::size_t, const bool automatic) override {
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.automatic_gain = automatic; });
  }
  bool getGainMode(const int, const std::size_t) const override {
    return radio_.settings_seen().automatic_gain.value_or(false);
  }
  void setGain(const int, const std::size_t, const double gain_db) override {
    radio_.Note([&](FakeSdrSettingsSeen& seen) { seen.gain_db = gain_db; });
  }
  double getGain(const int, const std::size_t) const override { return radio_.settings_seen().gain_db.value_or(0.0); }
  SoapySDR::Range getGainRange(const int, const std::size_t) const override { return radio_.capabilities().gain_range; }

 private:
  FakeSdrRadio& radio_;
  std::size_t transfer_samples_ = DongleDefaultTransferBytes / 2;
};

bool AskedForAnotherSerial(const SoapySDR::Kwargs& args) {
  const auto serial = args.find("serial");
  return serial != args.end() && serial->second != FakeSdrSerial;
}

SoapySDR::KwargsList FindFakeRadios(const SoapySDR::Kwargs& args) {
  if (!FakeSdrRadio::Instance().plugged() || AskedForAnotherSerial(args)) return {};
  return {{{"driver", FakeSdrDriver}, {"label", FakeSdrLabel}, {"serial", FakeSdrSerial}}};
}

SoapySDR::Device* MakeFakeRadio(const SoapySDR::Kwargs& args) {
  if (!FakeSdrRadio::Instance().plugged() || AskedForAnotherSerial(args))
    throw std::runtime_error("no test radio is plugged in");
  return new FakeSdrDevice(FakeSdrRadio::Instance());
}

}  // namespace

FakeSdrRadio& FakeSdrRadio::Instance() {
  static FakeSdrRadio radio;
  return radio;
}

FakeSdrRadio& FakeSdrRadio::Reset() {
  static const SoapySDR::Registry registry(FakeSdrDriver, &FindFakeRadios, &MakeFakeRadio, SOAPY_SDR_ABI_VERSION);
  FakeSdrRadio& radio = Instance();
  radio.SetSignal(FakeSdrSignal{});
  const std::lock_guard lock(radio.mutex_);
  radio.capabilities_ = FakeSdrCapabilities{};
  radio.seen_ = FakeSdrSettingsSeen{};
  radio.real_time_ = true;
  radio.plugged_ = true;
  radio.absence_ = FakeSdrAbsence::ReadErrors;
  radio.makes_ = 0;
  radio.burst_handovers_.clear();
  radio.generation_cpu_ = std::chrono::nanoseconds(0);
  radio.reader_thread_cpu_ = std::chrono::nanoseconds(0);
  return radio;
}

void FakeSdrRadio::SetCapabilities(const FakeSdrCapabilities& capabilities) {
  const std::lock_guard lock(mutex_);
  capabilities_ = capabilities;
}

FakeSdrCapabilities FakeSdrRadio::capabilities() const {
  const std::lock_guard lock(mutex_);
  return capabilities_;
}

void FakeSdrRadio::SetSignal(const FakeSdrSignal& signal) {
  std::vector<std::complex<float>> noise(NoiseTableSize);
  std::mt19937 random(17);
  std::normal_distribution<float> gauss(0.0f, static_cast<float>(signal.noise_rms / std::numbers::sqrt2));
  for (std::complex<float>& sample : noise) sample = {gauss(random), gauss(random)};
  const std::lock_guard lock(mutex_);
  signal_ = signal;
  noise_ = std::move(noise);
}

FakeSdrSignal FakeSdrRadio::signal() const {
  const std::lock_guard lock(mutex_);
  return signal_;
}

void FakeSdrRadio::SetRealTime(bool real_time) {
  const std::lock_guard lock(mutex_);
  real_time_ = real_time;
}

void FakeSdrRadio::Unplug(FakeSdrAbsence how) {
  const std::lock_guard lock(mutex_);
  plugged_ = false;
  absence_ = how;
}

void FakeSdrRadio::PlugBack() {
  const std::lock_guard lock(mutex_);
  plugged_ = true;
}

bool FakeSdrRadio::plugged() const {
  const std::lock_guard lock(mutex_);
  return plugged_;
}

FakeSdrSettingsSeen FakeSdrRadio::settings_seen() const {
  const std::lock_guard lock(mutex_);
  return seen_;
}

int FakeSdrRadio::makes() const {
  const std::lock_guard lock(mutex_);
  return makes_;
}

int FakeSdrRadio::devices_open() const {
  const std::lock_guard lock(mutex_);
  return devices_open_;
}

std::vector<FakeSdrRadio::Clock::time_point> FakeSdrRadio::burst_handovers() const {
  const std::lock_guard lock(mutex_);
  return burst_handovers_;
}

std::chrono::nanoseconds FakeSdrRadio::generation_cpu() const {
  const std::lock_guard lock(mutex_);
  return generation_cpu_;
}

std::chrono::nanoseconds FakeSdrRadio::reader_thread_cpu() const {
  const std::lock_guard lock(mutex_);
  return reader_thread_cpu_;
}

void FakeSdrRadio::Note(const std::function<void(FakeSdrSettingsSeen&)>& change) {
  const std::lock_guard lock(mutex_);
  change(seen_);
}

void FakeSdrRadio::DeviceMade() {
  const std::lock_guard lock(mutex_);
  ++makes_;
  ++devices_open_;
  seen_ = FakeSdrSettingsSeen{};
}

void FakeSdrRadio::DeviceGone() {
  const std::lock_guard lock(mutex_);
  --devices_open_;
  seen_.streaming = false;
}

void FakeSdrRadio::StartStream() {
  const std::lock_guard lock(mutex_);
  seen_.streaming = true;
  samples_given_ = 0;
  stream_start_ = Clock::now();
  tone_phasor_ = {1.0, 0.0};
}

void FakeSdrRadio::StopStream() {
  const std::lock_guard lock(mutex_);
  seen_.streaming = false;
}

bool FakeSdrRadio::InBurst(std::uint64_t sample_index) const {
  if (signal_.burst_period_s <= 0.0) return true;
  const double t_s = static_cast<double>(sample_index) / seen_.rate_hz - signal_.first_burst_s;
  if (t_s < 0.0) return false;
  return std::fmod(t_s, signal_.burst_period_s) < signal_.burst_length_s;
}

void FakeSdrRadio::Generate(std::complex<float>* samples, std::size_t count) {
  const std::complex<double> step = std::polar(1.0, 2.0 * std::numbers::pi * signal_.tone_offset_hz / seen_.rate_hz);
  bool was_in_burst = samples_given_ > 0 && InBurst(samples_given_ - 1);
  for (std::size_t i = 0; i < count; ++i) {
    std::complex<float> sample = noise_.empty() ? std::complex<float>{} : noise_[noise_at_];
    noise_at_ = (noise_at_ + NoiseStride) % NoiseTableSize;
    const bool in_burst = InBurst(samples_given_ + i);
    if (in_burst) sample += std::complex<float>(tone_phasor_ * signal_.tone_amplitude);
    if (in_burst && !was_in_burst && signal_.burst_period_s > 0.0) burst_handovers_.push_back(Clock::now());
    was_in_burst = in_burst;
    samples[i] = sample;
    tone_phasor_ *= step;
  }
  tone_phasor_ /= std::abs(tone_phasor_);
  samples_given_ += count;
}

int FakeSdrRadio::Read(std::complex<float>* samples, std::size_t count, long timeout_us) {
  std::unique_lock lock(mutex_);
  reader_thread_cpu_ = ThreadCpuNow();
  const auto timeout = std::chrono::microseconds(timeout_us);
  if (!plugged_) {
    if (absence_ == FakeSdrAbsence::ReadErrors) return SOAPY_SDR_STREAM_ERROR;
    lock.unlock();
    std::this_thread::sleep_for(timeout);
    return SOAPY_SDR_TIMEOUT;
  }
  if (real_time_ && seen_.rate_hz > 0.0) {
    const auto due_of = [&](std::size_t n) {
      return stream_start_ + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                                 static_cast<double>(samples_given_ + n) / seen_.rate_hz));
    };
    const Clock::time_point latest = Clock::now() + timeout;
    while (count > 0 && due_of(count) > latest) count /= 2;
    if (count == 0) {
      lock.unlock();
      std::this_thread::sleep_until(latest);
      return SOAPY_SDR_TIMEOUT;
    }
    const Clock::time_point due = due_of(count);
    lock.unlock();
    std::this_thread::sleep_until(due);
    lock.lock();
    if (!plugged_) return absence_ == FakeSdrAbsence::ReadErrors ? SOAPY_SDR_STREAM_ERROR : SOAPY_SDR_TIMEOUT;
  }
  const std::chrono::nanoseconds cpu_before = ThreadCpuNow();
  Generate(samples, count);
  generation_cpu_ += ThreadCpuNow() - cpu_before;
  return static_cast<int>(count);
}

}  // namespace quarne::testing
