#include "boxes/sdr_capture.h"

#include <SoapySDR/Device.hpp>
#include <SoapySDR/Errors.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Types.hpp>
#include <SoapySDR/Version.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boxes/iq_receiver.h"
#include "boxes/library_messages.h"
#include "boxes/pulse_chain_graph.h"
#include "boxes/pulse_edge_timeline.h"

namespace quarne {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t Channel = 0;
// Each read hands over about this much of the radio's signal.
constexpr double ReadMs = 10.0;
constexpr long ReadTimeoutUs = 100'000;
constexpr std::uint64_t LeadMarginUs = 2000;
// A device that gives no samples for this long is taken as gone.
constexpr auto SilenceBeforeLost = std::chrono::seconds(2);
constexpr auto LookAgainEvery = std::chrono::seconds(2);
// How often a capture thread waiting for its device looks at the stop flag.
constexpr auto StopCheckEvery = std::chrono::milliseconds(20);
constexpr const char* ListHint = "quarne --list-sdr lists what SoapySDR sees";

struct DeviceUnmaker {
  void operator()(SoapySDR::Device* device) const {
    try {
      SoapySDR::Device::unmake(device);
    } catch (const std::exception&) {
      // A device that cannot even be closed is gone all the same.
    }
  }
};
using DevicePointer = std::unique_ptr<SoapySDR::Device, DeviceUnmaker>;

// driver=... first, then the others, as one would write them after device=.
std::string DeviceArgsText(const SoapySDR::Kwargs& args) {
  std::string text;
  const auto driver = args.find("driver");
  if (driver != args.end()) text = "driver=" + driver->second;
  for (const auto& [key, value] : args) {
    if (key == "driver") continue;
    if (!text.empty()) text += ",";
    text += key + "=" + value;
  }
  return text;
}

DevicePointer MakeDevice(const SoapySDR::Kwargs& args, std::string& reason) {
  try {
    DevicePointer device(SoapySDR::Device::make(args));
    if (device) return device;
    reason = "SoapySDR made no device";
  } catch (const std::exception& error) {
    reason = error.what();
  }
  reason = "SoapySDR cannot open the SDR device \"" + DeviceArgsText(args) + "\": " + reason + " (" + ListHint + ")";
  return nullptr;
}

double NearestInRange(const SoapySDR::Range& range, double wanted) {
  const double clamped = std::clamp(wanted, range.minimum(), std::max(range.minimum(), range.maximum()));
  if (range.step() <= 0.0) return clamped;
  const double steps = std::round((clamped - range.minimum()) / range.step());
  return std::min(range.minimum() + steps * range.step(), std::max(range.minimum(), range.maximum()));
}

double NearestSupportedRate(const SoapySDR::Device& device, double wanted_hz) {
  std::vector<double> candidates = device.listSampleRates(SOAPY_SDR_RX, Channel);
  for (const SoapySDR::Range& range : device.getSampleRateRange(SOAPY_SDR_RX, Channel))
    candidates.push_back(NearestInRange(range, wanted_hz));
  if (candidates.empty()) return wanted_hz;
  return *std::min_element(candidates.begin(), candidates.end(), [&](double a, double b) {
    return std::abs(a - wanted_hz) < std::abs(b - wanted_hz);
  });
}

double MiddleOfGainRange(const SoapySDR::Device& device) {
  const SoapySDR::Range range = device.getGainRange(SOAPY_SDR_RX, Channel);
  return (range.minimum() + range.maximum()) / 2.0;
}

std::string FormatDb(double gain_db) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dB", gain_db);
  return text;
}

// Sets the gain as asked; says what was set, for the start-up line.
std::string SetGain(SoapySDR::Device& device, const SdrSettings& settings) {
  const bool has_agc = device.hasGainMode(SOAPY_SDR_RX, Channel);
  if (settings.gain_mode == SdrGainMode::Automatic && has_agc) {
    device.setGainMode(SOAPY_SDR_RX, Channel, true);
    return "gain automatic";
  }
  if (has_agc) device.setGainMode(SOAPY_SDR_RX, Channel, false);
  const double gain_db = settings.gain_mode == SdrGainMode::Fixed ? settings.gain_db : MiddleOfGainRange(device);
  device.setGain(SOAPY_SDR_RX, Channel, gain_db);
  if (settings.gain_mode == SdrGainMode::Automatic)
    return "gain " + FormatDb(gain_db) + " (the device has no automatic gain: the middle of its range)";
  return "gain " + FormatDb(gain_db) + (has_agc ? " (automatic gain off)" : "");
}

// The hardware is tuned above the frequency heard, so its DC spike and 1/f noise
// stay far from the few kHz heard; the oscillator's error is corrected by the
// device when it can, else by tuning it that much off.
std::string SetFrequency(SoapySDR::Device& device, const SdrSettings& settings, double rate_hz) {
  const double centre_hz = settings.tuned_hz + rate_hz / 4.0;
  const bool device_corrects = device.hasFrequencyCorrection(SOAPY_SDR_RX, Channel);
  if (device_corrects) {
    device.setFrequencyCorrection(SOAPY_SDR_RX, Channel, settings.ppm);
    device.setFrequency(SOAPY_SDR_RX, Channel, centre_hz);
  } else {
    device.setFrequency(SOAPY_SDR_RX, Channel, centre_hz / (1.0 + settings.ppm * 1e-6));
  }
  if (settings.ppm == 0.0) return "";
  char text[80];
  std::snprintf(text, sizeof text, ", %+.2f ppm corrected %s", settings.ppm,
                device_corrects ? "by the device" : "in the tuning");
  return text;
}

// Channel 0 set up to receive at `rate_hz`; the start-up line's account of it, or
// empty with `reason` set.
std::optional<std::string> ConfigureDevice(SoapySDR::Device& device, const SdrSettings& settings, double rate_hz,
                                           std::string& reason) {
  try {
    device.setSampleRate(SOAPY_SDR_RX, Channel, rate_hz);
    const std::string correction = SetFrequency(device, settings, rate_hz);
    const std::string gain = SetGain(device, settings);
    char text[160];
    std::snprintf(text, sizeof text, "tuned %.6f MHz, %.0f S/s, %s%s", settings.tuned_hz / 1e6, rate_hz, gain.c_str(),
                  correction.c_str());
    return std::string(text);
  } catch (const std::exception& error) {
    reason = std::string("the SDR device refused its settings: ") + error.what();
    return std::nullopt;
  }
}

// Drivers that hand the samples over in USB transfers of a length set by `bufflen`
// (RTL-SDR dongles: half a second's worth by default) are asked for about a read's
// worth of 8-bit samples, in the 512-byte steps they take, so that the samples come
// as they are heard; drivers without the key ignore it.
SoapySDR::Kwargs StreamArguments(double rate_hz) {
  constexpr double BytesPerSample = 2.0;
  constexpr std::size_t Step = 512, Fewest = 8 * Step;
  const auto wanted = static_cast<std::size_t>(std::ceil(rate_hz * ReadMs / 1000.0 * BytesPerSample));
  const std::size_t bytes = std::max(Fewest, (wanted + Step - 1) / Step * Step);
  return {{"bufflen", std::to_string(bytes)}};
}

SoapySDR::Stream* SetUpStream(SoapySDR::Device& device, double rate_hz, std::string& reason) {
  try {
    SoapySDR::Stream* stream =
        device.setupStream(SOAPY_SDR_RX, SOAPY_SDR_CF32, {Channel}, StreamArguments(rate_hz));
    if (stream != nullptr) return stream;
    reason = "the SDR device gives no stream";
  } catch (const std::exception& error) {
    reason = std::string("the SDR device gives no CF32 stream: ") + error.what();
  }
  return nullptr;
}

// The device's arguments to open it by, and what to call it in messages.
struct FoundDevice {
  SoapySDR::Kwargs args;
  std::string label;
};

std::optional<FoundDevice> FindDevice(const std::string& device_args, std::string& reason) {
  FoundDevice found{SoapySDR::KwargsFromString(device_args), ""};
  SoapySDR::KwargsList listed;
  try {
    listed = SoapySDR::Device::enumerate(found.args);
  } catch (const std::exception& error) {
    reason = std::string("SoapySDR cannot look for devices: ") + error.what();
    return std::nullopt;
  }
  if (found.args.empty()) {
    if (listed.empty()) {
      reason = std::string("no SDR device found (") + ListHint + ")";
      return std::nullopt;
    }
    found.args = listed.front();
  }
  if (!listed.empty() && listed.front().count("label") != 0) found.label = listed.front().at("label");
  return found;
}

class SdrCaptureFeed final : public PulseEdgeFeed {
 public:
  SdrCaptureFeed(const SdrSettings& settings, FoundDevice found, const IqReceiverSettings& receiver_settings,
                 DevicePointer device, SoapySDR::Stream* stream)
      : settings_(settings),
        args_(std::move(found.args)),
        receiver_settings_(receiver_settings),
        device_(std::move(device)),
        stream_(stream) {
    const double rate_hz = receiver_settings_.input_rate_hz;
    name_ = device_->getDriverKey() + " (" + (found.label.empty() ? device_->getHardwareKey() : found.label) + ")";
    iq_.resize(static_cast<std::size_t>(std::max(1.0, std::round(rate_hz * ReadMs / 1000.0))));
    graph_.emplace(std::make_unique<IqReceiver>(receiver_settings_), iq_.size(), settings_.chain);
    // The box's clock keeps behind the newest samples by two of the largest pieces
    // they come in: ours, or the driver's own transfers if larger.
    const std::size_t piece = std::max(iq_.size(), device_->getStreamMTU(stream_));
    const auto read_us = static_cast<std::uint64_t>(std::ceil(static_cast<double>(piece) * 1e6 / rate_hz));
    timeline_.emplace(2 * read_us + LeadMarginUs, 2 * read_us + LeadMarginUs);
  }

  ~SdrCaptureFeed() override {
    StopCapture();
    CloseDevice();
  }

  const std::string& name() const { return name_; }

  void Start() override {
    StopCapture();
    graph_->Restart();
    timeline_->ResetWhileIdle();
    stop_.store(false, std::memory_order_relaxed);
    capture_ = std::thread([this] { Capture(); });
  }

  void Stop() override { StopCapture(); }

  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                         std::uint64_t& last_edge_us) override {
    return timeline_->ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
  }

 private:
  void StopCapture() {
    if (!capture_.joinable()) return;
    stop_.store(true, std::memory_order_release);
    capture_.join();
  }

  bool Stopping() const { return stop_.load(std::memory_order_acquire); }

  // On the capture thread from here on.
  void Capture() {
    next_look_ = SteadyClock::now();
    if (device_) Activate();
    last_samples_ = SteadyClock::now();
    while (!Stopping()) {
      if (device_) {
        ReadOnce();
      } else {
        LookForDevice();
      }
    }
    if (device_) Deactivate();
  }

  void Activate() {
    try {
      if (device_->activateStream(stream_) == 0) return;
      LoseDevice("its stream does not start");
    } catch (const std::exception& error) {
      LoseDevice(error.what());
    }
  }

  void Deactivate() {
    try {
      device_->deactivateStream(stream_);
    } catch (const std::exception&) {
      // Stopping anyway: a device that will not stop is dealt with when next read.
    }
  }

  void ReadOnce() {
    void* buffers[] = {iq_.data()};
    int flags = 0;
    long long time_ns = 0;
    int result = 0;
    try {
      result = device_->readStream(stream_, buffers, iq_.size(), flags, time_ns, ReadTimeoutUs);
    } catch (const std::exception& error) {
      LoseDevice(error.what());
      return;
    }
    const SteadyClock::time_point now = SteadyClock::now();
    // An overflow lost samples, not the device.
    if (result > 0 || result == SOAPY_SDR_OVERFLOW) last_samples_ = now;
    if (result > 0) Hear(static_cast<std::size_t>(result));
    if (result > 0 || result == SOAPY_SDR_OVERFLOW) return;
    if (result == 0 || result == SOAPY_SDR_TIMEOUT) {
      if (now - last_samples_ > SilenceBeforeLost) LoseDevice("no samples for 2 s");
      return;
    }
    LoseDevice(SoapySDR::errToStr(result));
  }

  void Hear(std::size_t iq_count) { graph_->Process(iq_.data(), iq_count, *timeline_); }

  void LoseDevice(const std::string& why) {
    std::fprintf(stderr, "quarne: the SDR device %s stopped answering (%s); the port hears nothing until it comes back\n",
                 name_.c_str(), why.c_str());
    CloseDevice();
    next_look_ = SteadyClock::now() + LookAgainEvery;
  }

  void CloseDevice() {
    if (!device_) return;
    try {
      device_->closeStream(stream_);
    } catch (const std::exception&) {
      // The device goes all the same.
    }
    stream_ = nullptr;
    device_.reset();
  }

  // Sleeps a little at a time so Stop stays prompt; every LookAgainEvery, tries the
  // device again with the arguments it was opened by.
  void LookForDevice() {
    if (SteadyClock::now() < next_look_) {
      std::this_thread::sleep_for(StopCheckEvery);
      return;
    }
    next_look_ = SteadyClock::now() + LookAgainEvery;
    if (!Reopen()) return;
    std::fprintf(stderr, "quarne: the SDR device %s is back\n", name_.c_str());
    last_samples_ = SteadyClock::now();
    Activate();
  }

  bool Reopen() {
    std::string reason;
    DevicePointer device = MakeDevice(args_, reason);
    if (!device || !ConfigureDevice(*device, settings_, receiver_settings_.input_rate_hz, reason)) return false;
    SoapySDR::Stream* stream = SetUpStream(*device, receiver_settings_.input_rate_hz, reason);
    if (stream == nullptr) return false;
    device_ = std::move(device);
    stream_ = stream;
    return true;
  }

  const SdrSettings settings_;
  const SoapySDR::Kwargs args_;
  const IqReceiverSettings receiver_settings_;
  std::string name_;
  // The device and everything below are the capture thread's while it runs.
  DevicePointer device_;
  SoapySDR::Stream* stream_;
  std::vector<IqSample> iq_;
  std::optional<PulseChainGraph> graph_;
  std::optional<PulseEdgeTimeline> timeline_;
  SteadyClock::time_point last_samples_;
  SteadyClock::time_point next_look_;
  std::atomic<bool> stop_{false};
  std::thread capture_;
};

std::unique_ptr<SdrCaptureFeed> OpenDevice(const SdrSettings& settings, std::string& account, std::string& reason) {
  std::optional<FoundDevice> found = FindDevice(settings.device_args, reason);
  if (!found) return nullptr;
  DevicePointer device = MakeDevice(found->args, reason);
  if (!device) return nullptr;
  double rate_hz = settings.rate_hz;
  try {
    if (rate_hz <= 0.0) rate_hz = NearestSupportedRate(*device, DefaultSdrRateHz);
  } catch (const std::exception& error) {
    reason = std::string("the SDR device does not say its sample rates: ") + error.what();
    return nullptr;
  }
  const IqReceiverSettings receiver_settings{rate_hz, -rate_hz / 4.0, settings.chain.band};
  if (!IqReceiverSettingsFit(receiver_settings, reason)) {
    reason = "the sample rate does not suit the band heard: " + reason;
    return nullptr;
  }
  const std::optional<std::string> configured = ConfigureDevice(*device, settings, rate_hz, reason);
  if (!configured) return nullptr;
  SoapySDR::Stream* stream = SetUpStream(*device, rate_hz, reason);
  if (stream == nullptr) return nullptr;
  account = *configured;
  return std::make_unique<SdrCaptureFeed>(settings, std::move(*found), receiver_settings, std::move(device), stream);
}

}  // namespace

std::unique_ptr<PulseEdgeFeed> OpenSdrCapture(const SdrSettings& settings, std::string& reason) {
  std::string account;
  std::unique_ptr<SdrCaptureFeed> feed;
  {
    const LibraryMessagesHeld held;
    feed = OpenDevice(settings, account, reason);
  }
  if (feed) std::fprintf(stderr, "quarne: SDR %s: %s\n", feed->name().c_str(), account.c_str());
  return feed;
}

int ListSdrDevices() {
  SoapySDR::KwargsList devices;
  std::string problem;
  {
    const LibraryMessagesHeld held;
    try {
      devices = SoapySDR::Device::enumerate();
    } catch (const std::exception& error) {
      problem = error.what();
    }
  }
  if (!problem.empty()) {
    std::fprintf(stderr, "quarne: SoapySDR cannot look for devices: %s\n", problem.c_str());
    return 1;
  }
  std::printf("SDR devices (SoapySDR %s):\n", SoapySDR::getLibVersion().c_str());
  if (devices.empty()) std::printf("  none\n");
  for (const SoapySDR::Kwargs& device : devices) std::printf("  %s\n", DeviceArgsText(device).c_str());
  std::printf("Use one with --com N=sdr:device=driver=NAME,freq=HZ (quarne --help).\n");
  return 0;
}

}  // namespace quarne
