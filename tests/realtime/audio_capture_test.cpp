// The capture path itself: SDL's disk audio driver plays a file the test writes
// into the `audio` box, in real time, and the station calibrates and counts on it.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/block_analysis.h"
#include "control/calibration_run.h"
#include "acquisition/sampling.h"
#include "control/sample_acquisition.h"
#include "station/station_state.h"
#include "boxes/audio_box.h"
#include "boxes/audio_capture.h"
#include "support/audio_fixtures.h"
#include "machine/backend.h"
#include "host/headless_driver.h"
#include "host/real_time.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::AddBurst;
using testing::PeakForSnr;
using testing::TempFolder;
using testing::ToneBurst;
using testing::WhiteNoise;

// The headless machine's screen and keys, with a real clock, delays and register
// reads, as a sound card needs. A read takes at least its cost from when it starts,
// so time spent between samples never makes the next sample's reads race.
class RealTimeMachine final : public PlatformBackend {
 public:
  RealTimeMachine() : headless_(MakeHeadlessBackend(HeadlessOptions{})), start_ns_(MonotonicNanoseconds()) {}

  void OnServiceCall(ServiceCall call) override { headless_->OnServiceCall(call); }
  void WaitForInput() override { headless_->WaitForInput(); }
  void Delay(std::uint32_t delay_ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms)); }
  std::uint64_t NowMicroseconds() override { return (MonotonicNanoseconds() - start_ns_) / 1000; }
  void SpendMicroseconds(std::uint64_t cost_us) override {
    std::uint64_t now_ns = MonotonicNanoseconds();
    read_target_ns_ = std::max(read_target_ns_, now_ns) + cost_us * 1000u;
    while (now_ns < read_target_ns_) now_ns = MonotonicNanoseconds();
  }
  LocalDateTime LocalTime() override { return headless_->LocalTime(); }
  void Sound(unsigned) override {}
  void NoSound() override {}
  void PointerVisibilityChanged(bool) override {}
  void PointerPlaced(int, int) override {}
  void GraphicsClosed() override {}

 private:
  std::unique_ptr<PlatformBackend> headless_;
  std::uint64_t start_ns_;
  std::uint64_t read_target_ns_ = 0;
};

// SDL's disk driver reads the format it is opened with: the box asks for 32-bit
// float mono, and with no rate from the device, 48000 Hz.
constexpr double DiskRateHz = 48000;
constexpr double NoiseRms = 0.05;
constexpr double SoundS = 12.0;
const ToneBurst Bursts[] = {{6.0, 1.0, PeakForSnr(20.0, NoiseRms, DiskRateHz)},
                            {9.0, 1.0, PeakForSnr(20.0, NoiseRms, DiskRateHz)}};
// Four times the default floor rate: a quarter of the reads per sample, so the
// calibration's climb from 128 takes a second or two of real time, not ten.
constexpr const char* QuickCalibration = ",rate=40000";

class AudioCapture : public ::testing::Test {
 protected:
  AudioCapture() : folder_(true) {
    std::vector<float> sound = WhiteNoise(SoundS, DiskRateHz, NoiseRms, 61);
    for (const ToneBurst& burst : Bursts) AddBurst(sound, DiskRateHz, burst);
    testing::WriteRawFloat(folder_ / "capture.raw", sound);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILEIN", (folder_ / "capture.raw").c_str(), 1);
    unsetenv("SDL_DISKAUDIODELAY");
  }
  ~AudioCapture() override {
    RemoveSerialBackends();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILEIN");
  }

  TempFolder folder_;
};

TEST_F(AudioCapture, ListsTheDiskDriversCaptureDevice) {
  ::testing::internal::CaptureStdout();
  const int status = ListAudioCaptureDevices();
  const std::string listing = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 0);
  EXPECT_NE(listing.find("disk"), std::string::npos) << listing;
  EXPECT_NE(listing.find("System audio capture device"), std::string::npos) << listing;
}

TEST_F(AudioCapture, ADeviceNameNoDeviceHasGivesOneLineAndNoBox) {
  testing::FreshHeadlessMachine();
  ::testing::internal::CaptureStderr();
  std::string error;
  std::unique_ptr<SerialPortBackend> port = MakeAudioBoxBackend("device=No Such Card", false, error);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  ASSERT_NE(port, nullptr) << error;
  EXPECT_NE(warning.find("\"No Such Card\""), std::string::npos) << warning;
  EXPECT_NE(warning.find("--list-audio"), std::string::npos) << warning;
  port->WriteModemControl(3);
  EXPECT_EQ(port->ReadModemStatus(), 0xFF);
}

TEST_F(AudioCapture, TheStationCalibratesAndCountsTheBurstsInRealTime) {
  testing::FreshHeadlessMachine();
  InstallBackend(std::make_unique<RealTimeMachine>());
  std::string error;
  std::unique_ptr<SerialPortBackend> box =
      MakeAudioBoxBackend(std::string("device=system audio") + QuickCalibration, false, error);
  ASSERT_NE(dynamic_cast<AudioBox*>(box.get()), nullptr) << "the disk driver's device opens: " << error;
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  InstallSerialBackend(1, std::move(box));

  StationState state = testing::StationOnCom1();
  const double power_on_s = Backend().NowMicroseconds() / 1e6;
  auto box_seconds = [&] { return Backend().NowMicroseconds() / 1e6 - power_on_s; };
  ASSERT_EQ(FullCalibration(state), CalibrationOutcome::Done);
  EXPECT_GT(state.SamplingCount, 2700);
  EXPECT_LT(state.SamplingCount, 3700);
  ASSERT_LT(box_seconds(), Bursts[0].start_s - 0.5) << "the calibration is over before the first burst";

  // Blocks until just before the file ends; the sound reaches the box a few tens
  // of milliseconds after the file's own time.
  std::vector<std::pair<double, double>> echo_blocks;
  int blocks = 0;
  ResetTrace(state);
  while (box_seconds() + 1.5 < SoundS) {
    const double start_s = box_seconds();
    while (!AcquireSample(state)) {
    }
    const int echoes_before = state.EchoCount;
    AnalyseBlock(state);
    ++blocks;
    if (state.EchoCount > echoes_before) echo_blocks.emplace_back(start_s, box_seconds());
    ResetTrace(state);
  }
  EXPECT_GE(blocks, 5);
  for (const ToneBurst& burst : Bursts) {
    bool found = false;
    for (const auto& [start_s, end_s] : echo_blocks)
      found = found || (start_s < burst.start_s + burst.duration_s + 0.1 && burst.start_s < end_s);
    EXPECT_TRUE(found) << "the burst at " << burst.start_s << " s";
  }
  for (const auto& [start_s, end_s] : echo_blocks) {
    bool on_a_burst = false;
    for (const ToneBurst& burst : Bursts)
      on_a_burst = on_a_burst || (start_s < burst.start_s + burst.duration_s + 0.1 && burst.start_s < end_s);
    EXPECT_TRUE(on_a_burst) << "an echo counted from " << start_s << " to " << end_s << " s";
  }
}

}  // namespace
}  // namespace quarne
