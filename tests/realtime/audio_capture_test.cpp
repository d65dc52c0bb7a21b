// The capture path itself: SDL's disk audio driver plays a file the test writes
// into the `audio` box, in real time, and the station calibrates and counts on it.
// Real time only checks the wiring, with wide margins: the exact counts on the same
// sound are asserted in virtual time (tests/boxes/audio_station_test.cpp). A run the
// machine starved of CPU proves nothing either way and is skipped.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <time.h>

#include "control/block_analysis.h"
#include "control/calibration_run.h"
#include "acquisition/sampling.h"
#include "control/sample_acquisition.h"
#include "control/station_state.h"
#include "boxes/audio_box.h"
#include "boxes/audio_capture.h"
#include "boxes/serial_backends.h"
#include "support/fake_sdr_device.h"
#include "support/audio_fixtures.h"
#include "machine/backend.h"
#include "host/headless_driver.h"
#include "host/real_time.h"
#include "support/test_support.h"

namespace quarne {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool UnderThreadSanitizer = true;
#else
constexpr bool UnderThreadSanitizer = false;
#endif
#else
constexpr bool UnderThreadSanitizer = false;
#endif

using testing::TempFolder;
using testing::ToneBurst;

// Nanoseconds of CPU the calling thread has had.
std::uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

// How much the machine kept the sound's pace from the threads that follow it. The
// station's thread spins through every read, so outside its sleeps any wall time
// it spends off its CPU is time it was preempted. SDL's disk driver sleeps a
// buffer's 10 ms before each buffer, so every late wake-up delays the sound for
// good: a thread that sleeps the same way measures it. The box's clock follows
// sound up to 1/32 slower than real time, and waits for it when the 22 ms lead is spent.
class Starvation {
 public:
  Starvation() : sleeper_([this](std::stop_token stop) { Sleep(stop); }) {}

  // On the station's thread: from here on, wall time off the CPU counts.
  void Resume() {
    wall_ns_ = MonotonicNanoseconds();
    cpu_ns_ = ThreadCpuNanoseconds();
  }
  // On the station's thread, before a sleep and as often as it likes otherwise.
  void Account() {
    const std::uint64_t wall_ns = MonotonicNanoseconds(), cpu_ns = ThreadCpuNanoseconds();
    const std::uint64_t wall_delta = wall_ns - wall_ns_, cpu_delta = cpu_ns - cpu_ns_;
    const std::uint64_t off_ns = wall_delta > cpu_delta ? wall_delta - cpu_delta : 0;
    off_cpu_ns_ += off_ns;
    longest_off_cpu_ns_ = std::max(longest_off_cpu_ns_, off_ns);
    awake_ns_ += wall_delta;
    wall_ns_ = wall_ns;
    cpu_ns_ = cpu_ns;
  }

  double OffCpuShare() const { return awake_ns_ == 0 ? 0.0 : static_cast<double>(off_cpu_ns_) / awake_ns_; }
  double LongestOffCpuMs() const { return longest_off_cpu_ns_ / 1e6; }
  double LatestWakeMs() const { return latest_wake_ns_.load() / 1e6; }
  double LateWakeShare() const {
    const std::uint64_t slept_ns = slept_ns_.load();
    return slept_ns == 0 ? 0.0 : static_cast<double>(late_ns_.load()) / slept_ns;
  }

  bool Starved() const {
    return OffCpuShare() > MostOffCpuShare || LongestOffCpuMs() > LongestOffCpuLimitMs ||
           LatestWakeMs() > LatestWakeLimitMs || LateWakeShare() > MostLateWakeShare;
  }
  std::string Summary() const {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the station's thread was off its CPU %.2f %% of the time (longest %.2f ms), "
                  "a sleeper lost %.2f %% to late wake-ups (latest %.2f ms)",
                  100.0 * OffCpuShare(), LongestOffCpuMs(), 100.0 * LateWakeShare(), LatestWakeMs());
    return text;
  }

 private:
  static constexpr double MostOffCpuShare = 0.02;
  static constexpr double LongestOffCpuLimitMs = 10.0;
  static constexpr double LatestWakeLimitMs = 10.0;
  static constexpr double MostLateWakeShare = 0.02;
  static constexpr auto SleepStep = std::chrono::milliseconds(10);

  void Sleep(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
      const std::uint64_t before_ns = MonotonicNanoseconds();
      std::this_thread::sleep_for(SleepStep);
      const std::uint64_t slept_ns = MonotonicNanoseconds() - before_ns;
      const std::uint64_t step_ns = std::chrono::nanoseconds(SleepStep).count();
      const std::uint64_t late_ns = slept_ns > step_ns ? slept_ns - step_ns : 0;
      if (late_ns > latest_wake_ns_.load()) latest_wake_ns_.store(late_ns);
      late_ns_.fetch_add(late_ns);
      slept_ns_.fetch_add(slept_ns);
    }
  }

  std::uint64_t wall_ns_ = 0, cpu_ns_ = 0;
  std::uint64_t off_cpu_ns_ = 0, longest_off_cpu_ns_ = 0, awake_ns_ = 0;
  std::atomic<std::uint64_t> latest_wake_ns_{0}, late_ns_{0}, slept_ns_{0};
  std::jthread sleeper_;  // last: it stops and joins before the counters go
};

// The headless machine's screen and keys, with a real clock, delays and register
// reads, as a sound card needs. A read takes at least its cost from when it starts,
// so time spent between samples never makes the next sample's reads race.
class RealTimeMachine final : public PlatformBackend {
 public:
  explicit RealTimeMachine(std::shared_ptr<Starvation> starvation)
      : headless_(MakeHeadlessBackend(HeadlessOptions{})), start_ns_(MonotonicNanoseconds()),
        starvation_(std::move(starvation)) {
    starvation_->Resume();
  }

  void OnServiceCall(ServiceCall call) override { headless_->OnServiceCall(call); }
  void WaitForInput() override { headless_->WaitForInput(); }
  void Delay(std::uint32_t delay_ms) override {
    starvation_->Account();
    std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
    starvation_->Resume();
  }
  std::uint64_t NowMicroseconds() override { return (MonotonicNanoseconds() - start_ns_) / 1000; }
  void SpendMicroseconds(std::uint64_t cost_us) override {
    std::uint64_t now_ns = MonotonicNanoseconds();
    read_target_ns_ = std::max(read_target_ns_, now_ns) + cost_us * 1000u;
    while (now_ns < read_target_ns_) now_ns = MonotonicNanoseconds();
    starvation_->Account();
  }
  WallClockInstant WallClock() override { return headless_->WallClock(); }
  void Sound(unsigned) override {}
  void NoSound() override {}
  void PointerVisibilityChanged(bool) override {}
  void PointerPlaced(int, int) override {}
  void GraphicsClosed() override {}

 private:
  std::unique_ptr<PlatformBackend> headless_;
  std::uint64_t start_ns_;
  std::uint64_t read_target_ns_ = 0;
  std::shared_ptr<Starvation> starvation_;
};

using Sound = testing::TwoBurstSound;

class AudioCapture : public ::testing::Test {
 protected:
  AudioCapture() : folder_(true) {
    // SDL's disk driver reads the format it is opened with: the box asks for 32-bit
    // float mono, and with no rate from the device, 48000 Hz.
    testing::WriteRawFloat(folder_ / "capture.raw", Sound::Samples());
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
  const auto starvation = std::make_shared<Starvation>();
  InstallBackend(std::make_unique<RealTimeMachine>(starvation));
  std::string error;
  std::unique_ptr<SerialPortBackend> box =
      MakeAudioBoxBackend(std::string("device=system audio") + Sound::QuickCalibration, false, error);
  ASSERT_NE(dynamic_cast<AudioBox*>(box.get()), nullptr) << "the disk driver's device opens: " << error;
  ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
  InstallSerialBackend(1, std::move(box));

  StationState state = testing::StationOnCom1();
  const double power_on_s = Backend().NowMicroseconds() / 1e6;
  auto box_seconds = [&] { return Backend().NowMicroseconds() / 1e6 - power_on_s; };
  const CalibrationOutcome calibration = FullCalibration(state);
  const double calibrated_at_s = box_seconds();

  // Blocks until just before the file ends; the sound reaches the box a few tens
  // of milliseconds after the file's own time.
  std::vector<std::pair<double, double>> echo_blocks;
  int blocks = 0;
  ResetTrace(state);
  while (calibration == CalibrationOutcome::Done && box_seconds() + 1.5 < Sound::LengthS) {
    const double start_s = box_seconds();
    while (!AcquireSample(state)) {
    }
    const int echoes_before = state.hour.EchoCount;
    AnalyseBlock(state);
    ++blocks;
    if (state.hour.EchoCount > echoes_before) echo_blocks.emplace_back(start_s, box_seconds());
    ResetTrace(state);
  }
  starvation->Account();
  if (starvation->Starved()) GTEST_SKIP() << "the machine starved the run: " << starvation->Summary();
  // Under the thread sanitizer the run is there for the threads it checks; its
  // timing, many times slower, says nothing of the station's.
  if (UnderThreadSanitizer) GTEST_SKIP() << "the capture ran under the thread sanitizer";
  std::printf("[ realtime ] count %.0f, %d blocks, %zu with an echo; %s\n", state.settings.SamplingCount, blocks,
              echo_blocks.size(), starvation->Summary().c_str());

  // Virtual time finds 3080 on this sound.
  ASSERT_EQ(calibration, CalibrationOutcome::Done);
  EXPECT_GT(state.settings.SamplingCount, 2000);
  EXPECT_LT(state.settings.SamplingCount, 5000);
  const std::vector<ToneBurst> bursts = Sound::Bursts();
  ASSERT_LT(calibrated_at_s, bursts[0].start_s - 0.5) << "the calibration is over before the first burst";
  EXPECT_GE(blocks, 5);
  // Each echo lies on a burst, a block's length either side allowed.
  constexpr double ToleranceS = 1.0;
  EXPECT_GE(echo_blocks.size(), 1u) << "no burst counted";
  for (const auto& [start_s, end_s] : echo_blocks) {
    bool near_a_burst = false;
    for (const ToneBurst& burst : bursts)
      near_a_burst = near_a_burst ||
                     (start_s < burst.start_s + burst.duration_s + ToleranceS && burst.start_s - ToleranceS < end_s);
    EXPECT_TRUE(near_a_burst) << "an echo counted from " << start_s << " to " << end_s << " s";
  }
}

// The radio box on the same path: the tests' radio streams in real time through
// SoapySDR, with a tone burst on the beat note every 3.3 s from the 10th second, once the calibration is over.
TEST(SdrCapture, TheStationCalibratesAndCountsTheRadiosBurstsInRealTime) {
  // The calibration writes QNC.CFG where the station works: here, not in the build tree.
  const TempFolder folder(true);
  testing::FakeSdrRadio& radio = testing::FakeSdrRadio::Reset();
  radio.SetSignal(testing::FakeSdrSignal{.noise_rms = 0.01,
                                         .tone_offset_hz = 1000.0 - 250000.0 / 4.0,
                                         .tone_amplitude = 0.05,
                                         .burst_period_s = 3.3,
                                         .burst_length_s = 0.6,
                                         .first_burst_s = 10.0});
  testing::FreshHeadlessMachine();
  const auto starvation = std::make_shared<Starvation>();
  InstallBackend(std::make_unique<RealTimeMachine>(starvation));
  std::string error;
  std::unique_ptr<SerialPortBackend> box =
      MakeSerialBackend(1, "sdr:device=driver=quarne_test_radio,freq=143.049e6,read-us=4", error);
  ASSERT_NE(dynamic_cast<AudioBox*>(box.get()), nullptr) << error;
  InstallSerialBackend(1, std::move(box));

  StationState state = testing::StationOnCom1();
  const double power_on_s = Backend().NowMicroseconds() / 1e6;
  auto box_seconds = [&] { return Backend().NowMicroseconds() / 1e6 - power_on_s; };
  const CalibrationOutcome calibration = FullCalibration(state);
  const double calibrated_at_s = box_seconds();
  int blocks = 0, echoes = 0;
  ResetTrace(state);
  while (calibration == CalibrationOutcome::Done && box_seconds() < 22.0) {
    while (!AcquireSample(state)) {
    }
    const int echoes_before = state.hour.EchoCount;
    AnalyseBlock(state);
    ++blocks;
    echoes += state.hour.EchoCount > echoes_before;
    ResetTrace(state);
  }
  RemoveSerialBackends();
  starvation->Account();
  if (starvation->Starved()) GTEST_SKIP() << "the machine starved the run: " << starvation->Summary();
  if (UnderThreadSanitizer) GTEST_SKIP() << "the capture ran under the thread sanitizer";
  std::printf("[ realtime ] radio: count %.0f at %.1f s, %d blocks, %d with an echo; %s\n",
              state.settings.SamplingCount, calibrated_at_s, blocks, echoes, starvation->Summary().c_str());
  ASSERT_EQ(calibration, CalibrationOutcome::Done);
  EXPECT_GT(state.settings.SamplingCount, 2000);
  EXPECT_LT(state.settings.SamplingCount, 5000);
  EXPECT_LT(calibrated_at_s, 10.0) << "the calibration is over before the first burst";
  EXPECT_GE(echoes, 1);
}

}  // namespace
}  // namespace quarne
