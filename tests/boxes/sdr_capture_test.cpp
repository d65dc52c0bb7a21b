// The SDR capture against a radio of the test's own: the settings the device is
// given, the errors of one that is not there, the wiring from IQ to pulse edges in
// real time, the box switched off and on, a device unplugged and plugged back, and
// the listing of --list-sdr.

#include <gtest/gtest.h>

#include <SoapySDR/Device.hpp>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "boxes/sdr_capture.h"
#include "support/fake_sdr_device.h"

namespace quarne {
namespace {

using testing::FakeSdrAbsence;
using testing::FakeSdrCapabilities;
using testing::FakeSdrRadio;
using testing::FakeSdrSignal;
using SteadyClock = std::chrono::steady_clock;

constexpr double TunedHz = 143'049'000.0;
constexpr double FloorRateHz = 10'000.0;

SdrSettings TestRadioSettings() {
  SdrSettings settings;
  settings.device_args = "driver=quarne_test_radio";
  settings.tuned_hz = TunedHz;
  settings.chain = PulseChainSettings{AudioBand{}, FloorRateHz};
  return settings;
}

int CountOf(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// Nothing but the test radio is seen: the cases that need "no device" only hold then.
bool OnlyTheTestRadioIsSeen() {
  for (const SoapySDR::Kwargs& device : SoapySDR::Device::enumerate())
    if (device.at("driver") != testing::FakeSdrDriver) return false;
  return true;
}

class SdrCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override { radio_ = &FakeSdrRadio::Reset(); }
  void TearDown() override { EXPECT_EQ(radio_->devices_open(), 0) << "a device left open"; }

  // Opens with standard error captured into `startup_`.
  std::unique_ptr<PulseEdgeFeed> Open(const SdrSettings& settings) {
    ::testing::internal::CaptureStderr();
    std::unique_ptr<PulseEdgeFeed> feed = OpenSdrCapture(settings, reason_);
    startup_ = ::testing::internal::GetCapturedStderr();
    return feed;
  }

  FakeSdrRadio* radio_ = nullptr;
  std::string reason_;
  std::string startup_;
};

struct SettingsCase {
  const char* what;
  FakeSdrCapabilities capabilities;
  double rate_hz;  // asked
  SdrGainMode gain_mode;
  double gain_db;
  double ppm;
  double expected_rate_hz;
  double expected_frequency_hz;
  std::optional<double> expected_correction_ppm;
  std::optional<bool> expected_automatic_gain;
  std::optional<double> expected_gain_db;
  const char* in_startup_line;
};

FakeSdrCapabilities WithRates(SoapySDR::RangeList ranges, std::vector<double> listed = {}) {
  FakeSdrCapabilities capabilities;
  capabilities.rate_ranges = std::move(ranges);
  capabilities.listed_rates = std::move(listed);
  return capabilities;
}

FakeSdrCapabilities Without(bool gain_mode, bool frequency_correction) {
  FakeSdrCapabilities capabilities;
  capabilities.has_gain_mode = !gain_mode;
  capabilities.has_frequency_correction = !frequency_correction;
  return capabilities;
}

TEST_F(SdrCaptureTest, SdrCaptureSettingsReachTheDevice) {
  constexpr double Middle = 24.8;  // of the test radio's 0 to 49.6 dB
  const SettingsCase cases[] = {
      {"the default rate inside a range", {}, 0, SdrGainMode::MiddleOfRange, 0, 0,
       250000, TunedHz + 62500, 0.0, false, Middle, "250000 S/s, gain 24.8 dB (automatic gain off)"},
      {"the nearest range's lower end", WithRates({SoapySDR::Range(1e6, 3.2e6)}), 0, SdrGainMode::MiddleOfRange, 0, 0,
       1e6, TunedHz + 250000, 0.0, false, Middle, "1000000 S/s"},
      {"a range's nearest step", WithRates({SoapySDR::Range(96000, 3072000, 96000)}), 0, SdrGainMode::MiddleOfRange,
       0, 0, 288000, TunedHz + 72000, 0.0, false, Middle, "288000 S/s"},
      {"the nearest listed rate", WithRates({}, {240000, 1024000, 2048000}), 0, SdrGainMode::MiddleOfRange, 0, 0,
       240000, TunedHz + 60000, 0.0, false, Middle, "240000 S/s"},
      {"the rate asked", {}, 2.4e6, SdrGainMode::MiddleOfRange, 0, 0,
       2.4e6, TunedHz + 600000, 0.0, false, Middle, "2400000 S/s"},
      {"ppm corrected by the device", {}, 0, SdrGainMode::MiddleOfRange, 0, 12.5,
       250000, TunedHz + 62500, 12.5, false, Middle, "+12.50 ppm corrected by the device"},
      {"ppm corrected in the tuning", Without(false, true), 0, SdrGainMode::MiddleOfRange, 0, 12.5,
       250000, (TunedHz + 62500) / (1 + 12.5e-6), std::nullopt, false, Middle, "+12.50 ppm corrected in the tuning"},
      {"a fixed gain", {}, 0, SdrGainMode::Fixed, 33.8, 0,
       250000, TunedHz + 62500, 0.0, false, 33.8, "gain 33.8 dB (automatic gain off)"},
      {"automatic gain", {}, 0, SdrGainMode::Automatic, 0, 0,
       250000, TunedHz + 62500, 0.0, true, std::nullopt, "gain automatic"},
      {"automatic gain asked of a device without it", Without(true, false), 0, SdrGainMode::Automatic, 0, 0,
       250000, TunedHz + 62500, 0.0, std::nullopt, Middle, "gain 24.8 dB (the device has no automatic gain"},
  };
  for (const SettingsCase& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSdrRadio::Reset().SetCapabilities(c.capabilities);
    SdrSettings settings = TestRadioSettings();
    settings.rate_hz = c.rate_hz;
    settings.gain_mode = c.gain_mode;
    settings.gain_db = c.gain_db;
    settings.ppm = c.ppm;
    std::unique_ptr<PulseEdgeFeed> feed = Open(settings);
    ASSERT_NE(feed, nullptr) << reason_;
    const testing::FakeSdrSettingsSeen seen = radio_->settings_seen();
    EXPECT_DOUBLE_EQ(seen.rate_hz, c.expected_rate_hz);
    EXPECT_NEAR(seen.frequency_hz, c.expected_frequency_hz, 1e-3);
    EXPECT_EQ(seen.correction_ppm, c.expected_correction_ppm);
    EXPECT_EQ(seen.automatic_gain, c.expected_automatic_gain);
    EXPECT_EQ(seen.gain_db.has_value(), c.expected_gain_db.has_value());
    if (seen.gain_db && c.expected_gain_db) {
      EXPECT_NEAR(*seen.gain_db, *c.expected_gain_db, 1e-9);
    }
    EXPECT_NE(startup_.find(c.in_startup_line), std::string::npos) << startup_;
    EXPECT_EQ(CountOf(startup_, "\n"), 1) << startup_;
    EXPECT_FALSE(seen.streaming) << "streaming before the box is powered";
    // A dongle hands its samples over in transfers of `bufflen` bytes: about a read's
    // 10 ms of them, not its default half second, or the box would hear in lumps.
    ASSERT_TRUE(seen.transfer_bytes.has_value());
    EXPECT_EQ(*seen.transfer_bytes % 512, 0u);
    EXPECT_NEAR(static_cast<double>(*seen.transfer_bytes) / 2.0 / c.expected_rate_hz, 0.010, 0.003);
  }
}

TEST_F(SdrCaptureTest, SdrCaptureStartupLineNamesTheDeviceAndWhatWasSet) {
  std::unique_ptr<PulseEdgeFeed> feed = Open(TestRadioSettings());
  ASSERT_NE(feed, nullptr) << reason_;
  EXPECT_EQ(startup_,
            "quarne: SDR quarne_test_radio (Test radio): tuned 143.049000 MHz, 250000 S/s, "
            "gain 24.8 dB (automatic gain off)\n");
}

TEST_F(SdrCaptureTest, SdrCaptureWithoutArgumentsOpensTheFirstDeviceFound) {
  if (!OnlyTheTestRadioIsSeen()) GTEST_SKIP() << "other SDR devices are plugged in";
  SdrSettings settings = TestRadioSettings();
  settings.device_args.clear();
  EXPECT_NE(Open(settings), nullptr) << reason_;
  EXPECT_EQ(radio_->makes(), 1);
}

TEST_F(SdrCaptureTest, SdrCaptureOpenFailsWithAReasonAndNoFeed) {
  struct Case {
    const char* what;
    std::string device_args;
    bool plugged;
    double rate_hz;
    const char* in_reason;
  };
  const Case cases[] = {
      {"an unknown driver", "driver=no_such_radio", true, 0, "quarne --list-sdr"},
      {"another serial number", "driver=quarne_test_radio,serial=7", true, 0, "quarne --list-sdr"},
      {"the radio unplugged", "driver=quarne_test_radio", false, 0, "no test radio is plugged in"},
      {"a rate too low for the band", "driver=quarne_test_radio", true, 4000, "the sample rate does not suit the band"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeSdrRadio::Reset();
    if (!c.plugged) radio_->Unplug(FakeSdrAbsence::ReadErrors);
    SdrSettings settings = TestRadioSettings();
    settings.device_args = c.device_args;
    settings.rate_hz = c.rate_hz;
    reason_.clear();
    EXPECT_EQ(Open(settings), nullptr);
    EXPECT_NE(reason_.find(c.in_reason), std::string::npos) << reason_;
    EXPECT_EQ(radio_->devices_open(), 0);
  }
  if (!OnlyTheTestRadioIsSeen()) return;
  radio_->Unplug(FakeSdrAbsence::ReadErrors);
  SdrSettings settings = TestRadioSettings();
  settings.device_args.clear();
  EXPECT_EQ(Open(settings), nullptr);
  EXPECT_NE(reason_.find("no SDR device found"), std::string::npos) << reason_;
  EXPECT_NE(reason_.find("quarne --list-sdr"), std::string::npos) << reason_;
}

// Reads the feed in real time (box time: microseconds since `powered`), edge by
// edge, until `until_us`; appends the box time of every edge seen.
void ReadEdgesUntil(PulseEdgeFeed& feed, SteadyClock::time_point powered, std::uint64_t until_us,
                    std::vector<std::uint64_t>& edges_us) {
  std::uint64_t next_check_us = 0;
  for (;;) {
    const auto now_us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(SteadyClock::now() - powered).count());
    // As the box does: a read only when something can have changed.
    while (next_check_us <= std::min(now_us, until_us)) {
      std::uint64_t last_edge_us = 0;
      if (feed.ConsumeEdgesUntil(next_check_us, next_check_us, last_edge_us)) edges_us.push_back(last_edge_us);
    }
    if (now_us >= until_us) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

std::size_t EdgesBetween(const std::vector<std::uint64_t>& edges_us, std::uint64_t from_us, std::uint64_t to_us) {
  return static_cast<std::size_t>(std::count_if(edges_us.begin(), edges_us.end(), [&](std::uint64_t edge_us) {
    return edge_us >= from_us && edge_us < to_us;
  }));
}

double RateBetween(const std::vector<std::uint64_t>& edges_us, std::uint64_t from_us, std::uint64_t to_us) {
  return static_cast<double>(EdgesBetween(edges_us, from_us, to_us)) * 1e6 / static_cast<double>(to_us - from_us);
}

// A tone burst 20 dB over the noise in the band, from 0.5 s to 0.8 s of the samples.
FakeSdrSignal BurstAt(double offset_from_tuned_hz, double rate_hz) {
  FakeSdrSignal signal;
  signal.noise_rms = 0.01;
  signal.tone_offset_hz = offset_from_tuned_hz - rate_hz / 4.0;
  signal.tone_amplitude = 0.01;
  signal.first_burst_s = 0.5;
  signal.burst_length_s = 0.3;
  signal.burst_period_s = 100.0;
  return signal;
}

TEST_F(SdrCaptureTest, SdrCaptureHearsATuneAboveTheFrequencyTunedAndNotItsMirror) {
  struct Case {
    const char* what;
    double offset_from_tuned_hz;
    double lowest_ratio, highest_ratio;  // of the burst's pulse rate to the noise's
  };
  const Case cases[] = {
      {"1 kHz above", 1000.0, 2.0, 1e9},
      {"its mirror 1 kHz below", -1000.0, 0.0, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<PulseEdgeFeed> feed = Open(TestRadioSettings());
    ASSERT_NE(feed, nullptr) << reason_;
    radio_->SetSignal(BurstAt(c.offset_from_tuned_hz, DefaultSdrRateHz));
    const SteadyClock::time_point powered = SteadyClock::now();
    feed->Start();
    std::vector<std::uint64_t> edges_us;
    ReadEdgesUntil(*feed, powered, 850'000, edges_us);
    feed->Stop();
    // Box time runs a few tens of ms behind the samples: the windows keep clear of both ends.
    const double noise_hz = RateBetween(edges_us, 200'000, 450'000);
    const double burst_hz = RateBetween(edges_us, 600'000, 800'000);
    EXPECT_GT(noise_hz, FloorRateHz / 3) << "noise alone gives the floor's rate";
    EXPECT_GE(burst_hz / noise_hz, c.lowest_ratio) << burst_hz << " Hz in the burst, " << noise_hz << " Hz before";
    EXPECT_LE(burst_hz / noise_hz, c.highest_ratio) << burst_hz << " Hz in the burst, " << noise_hz << " Hz before";
  }
}

TEST_F(SdrCaptureTest, SdrCaptureSwitchedOffAndOnAgainStopsPromptlyAndHearsAgain) {
  std::unique_ptr<PulseEdgeFeed> feed = Open(TestRadioSettings());
  ASSERT_NE(feed, nullptr) << reason_;
  for (int power_cycle = 0; power_cycle < 3; ++power_cycle) {
    SCOPED_TRACE(power_cycle);
    const SteadyClock::time_point powered = SteadyClock::now();
    feed->Start();
    std::vector<std::uint64_t> edges_us;
    ReadEdgesUntil(*feed, powered, 250'000, edges_us);
    EXPECT_TRUE(radio_->settings_seen().streaming);
    EXPECT_GT(edges_us.size(), 100u);
    const SteadyClock::time_point stopping = SteadyClock::now();
    feed->Stop();
    EXPECT_LT(SteadyClock::now() - stopping, std::chrono::milliseconds(300));
    EXPECT_FALSE(radio_->settings_seen().streaming);
  }
  // Destroyed while powered: the capture thread is joined and the device closed.
  feed->Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  feed.reset();
  EXPECT_EQ(radio_->devices_open(), 0);
  EXPECT_EQ(radio_->makes(), 1);
}

std::string LostLine(const std::string& why) {
  return "quarne: the SDR device quarne_test_radio (Test radio) stopped answering (" + why +
         "); the port hears nothing until it comes back\n";
}
const std::string BackLine = "quarne: the SDR device quarne_test_radio (Test radio) is back\n";

constexpr std::uint64_t UnpluggedUs = 300'000;
// The edges the timeline holds when the device goes: its lead's worth, and a margin.
constexpr std::uint64_t HeldEdgesUs = 100'000;
// A lost device is looked for again 2 s after it went.
constexpr std::uint64_t HeardAgainAfterUs = 2'500'000;

// A device that goes away, as a read error at once or as reads that only time out.
struct UnplugCase {
  const char* name;
  FakeSdrAbsence absence;
  std::uint64_t still_open_at_us;  // after the unplugging: 0, none asked
  std::uint64_t closed_by_us;      // after the unplugging
  const char* why;                 // in the line that says it is lost
  bool plugged_back;               // at closed_by_us
};

class SdrUnplugTest : public SdrCaptureTest, public ::testing::WithParamInterface<UnplugCase> {};

TEST_P(SdrUnplugTest, TheLostDeviceIsClosedAndHeardNothingFromUntilItComesBack) {
  const UnplugCase& unplug = GetParam();
  std::unique_ptr<PulseEdgeFeed> feed = Open(TestRadioSettings());
  ASSERT_NE(feed, nullptr) << reason_;
  ::testing::internal::CaptureStderr();
  const SteadyClock::time_point powered = SteadyClock::now();
  feed->Start();
  std::vector<std::uint64_t> edges_us;
  ReadEdgesUntil(*feed, powered, UnpluggedUs, edges_us);
  radio_->Unplug(unplug.absence);
  if (unplug.still_open_at_us != 0) {
    ReadEdgesUntil(*feed, powered, UnpluggedUs + unplug.still_open_at_us, edges_us);
    EXPECT_EQ(radio_->devices_open(), 1) << "a device silent for 1 s is not yet taken as gone";
  }
  const std::uint64_t closed_by_us = UnpluggedUs + unplug.closed_by_us;
  ReadEdgesUntil(*feed, powered, closed_by_us, edges_us);
  EXPECT_EQ(radio_->devices_open(), 0) << "the lost device is closed";
  constexpr std::uint64_t HeardAgainByUs = UnpluggedUs + HeardAgainAfterUs;
  if (unplug.plugged_back) {
    radio_->PlugBack();
    ReadEdgesUntil(*feed, powered, HeardAgainByUs, edges_us);
  }
  feed->Stop();
  const std::string lines = ::testing::internal::GetCapturedStderr();

  EXPECT_GT(EdgesBetween(edges_us, 0, UnpluggedUs), 100u);
  EXPECT_EQ(EdgesBetween(edges_us, UnpluggedUs + HeldEdgesUs, closed_by_us), 0u) << "edges while the device was gone";
  if (unplug.plugged_back) {
    EXPECT_EQ(radio_->makes(), 2);
    EXPECT_GT(RateBetween(edges_us, HeardAgainByUs - 150'000, HeardAgainByUs - 30'000), FloorRateHz / 3)
        << "no edges after the device came back";
  }
  EXPECT_EQ(lines, LostLine(unplug.why) + (unplug.plugged_back ? BackLine : ""));
}

INSTANTIATE_TEST_SUITE_P(
    SdrCapture, SdrUnplugTest,
    ::testing::Values(UnplugCase{"UnpluggedThenPluggedBack", FakeSdrAbsence::ReadErrors, 0, 500'000, "STREAM_ERROR", true},
                      UnplugCase{"GivingNoSamplesFor2s", FakeSdrAbsence::OnlyTimeouts, 1'000'000, 2'400'000,
                                 "no samples for 2 s", false}),
    [](const ::testing::TestParamInfo<UnplugCase>& param_info) { return std::string(param_info.param.name); });

TEST_F(SdrCaptureTest, SdrCaptureSwitchedOffWhileTheDeviceIsGoneStopsPromptly) {
  std::unique_ptr<PulseEdgeFeed> feed = Open(TestRadioSettings());
  ASSERT_NE(feed, nullptr) << reason_;
  ::testing::internal::CaptureStderr();
  radio_->Unplug(FakeSdrAbsence::ReadErrors);
  feed->Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const SteadyClock::time_point stopping = SteadyClock::now();
  feed->Stop();
  EXPECT_LT(SteadyClock::now() - stopping, std::chrono::milliseconds(300));
  ::testing::internal::GetCapturedStderr();
}

std::string ListedDevices(int& status) {
  ::testing::internal::CaptureStdout();
  status = ListSdrDevices();
  return ::testing::internal::GetCapturedStdout();
}

TEST_F(SdrCaptureTest, SdrCaptureListingShowsTheDevicesArgumentsAndHowToUseOne) {
  int status = -1;
  const std::string listed = ListedDevices(status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(listed.find("\n  driver=quarne_test_radio,label=Test radio,serial=42\n"), std::string::npos) << listed;
  EXPECT_NE(listed.find("Use one with --com N=sdr:device=driver=NAME,freq=HZ (quarne --help).\n"), std::string::npos)
      << listed;
  EXPECT_EQ(listed.find("none"), std::string::npos) << listed;

  radio_->Unplug(FakeSdrAbsence::ReadErrors);
  const bool alone = OnlyTheTestRadioIsSeen();
  const std::string hidden = ListedDevices(status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(hidden.find("quarne_test_radio"), std::string::npos) << hidden;
  if (alone) {
    EXPECT_NE(hidden.find("\n  none\n"), std::string::npos) << hidden;
  }
  EXPECT_NE(hidden.find("Use one with"), std::string::npos) << hidden;
}

}  // namespace
}  // namespace quarne
