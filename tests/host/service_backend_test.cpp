// The service backend in process: every wait sleeps in real time, none keeps a core
// busy, and a real SIGTERM cuts the waits short.
#include "host/service_backend.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <thread>

#include "machine/backend.h"
#include "machine/delay.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;

// Counts the calling thread's processor time alone, so time spent asleep and the work of the
// thread that sends the signal do not add to it.
std::uint64_t ThreadCpuNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

struct Cost {
  std::chrono::milliseconds wall;
  std::chrono::milliseconds cpu;
};

// Runs the work once, on the calling thread, between two readings of both clocks. Both results are
// cut down to whole milliseconds, so 299.9 ms counts as 299; the bounds in the tests leave room
// for that.
Cost CostOf(const std::function<void()>& work) {
  const auto wall_start = std::chrono::steady_clock::now();
  const std::uint64_t cpu_start = ThreadCpuNanoseconds();
  work();
  return {std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - wall_start),
          std::chrono::milliseconds((ThreadCpuNanoseconds() - cpu_start) / 1'000'000)};
}

class ServiceBackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    InstallBackend(MakeServiceBackend());
    // The old handlers are saved before InstallOrderlyEndSignals replaces them, so that TearDown
    // can put them back for the rest of the test process.
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, nullptr, &saved_[signal_number]);
    InstallOrderlyEndSignals();
  }
  void TearDown() override {
    // The sender is joined before the old handlers return: a SIGTERM arriving after that would
    // meet the default action and end the whole test run.
    if (sender_.joinable()) sender_.join();
    for (const int signal_number : {SIGTERM, SIGINT, SIGHUP}) sigaction(signal_number, &saved_[signal_number], nullptr);
    testing::FreshHeadlessMachine();
  }
  // A real SIGTERM to this process after `after`, as the service manager sends it.
  void SigtermAfter(std::chrono::milliseconds after) {
    // The delay is captured by value because this function returns while the thread still sleeps.
    // Call it once per test, as assigning to a thread that is still joinable terminates the
    // program.
    sender_ = std::thread([after] {
      std::this_thread::sleep_for(after);
      kill(getpid(), SIGTERM);
    });
  }

  std::thread sender_;
  // Indexed by the signal number itself, hence NSIG entries although three are used.
  struct sigaction saved_[NSIG] {};
};

TEST_F(ServiceBackendTest, DelaySleepsItsTimeWithoutBusyingTheProcessor) {
  const Cost cost = CostOf([] { Delay(300); });
  EXPECT_GE(cost.wall, 290ms);
  EXPECT_LT(cost.wall, 3000ms);
  EXPECT_LT(cost.cpu, 30ms) << "a tenth of the wait at most";
}

TEST_F(ServiceBackendTest, RegisterReadsArePacedInRealTimeAndSleptThrough) {
  const Cost cost = CostOf([] {
    // 100 reads of 2000 microseconds make 200 ms; the lower bound of 190 ms leaves some slack.
    for (int read = 0; read < 100; ++read) Backend().SpendMicroseconds(2000);
  });
  EXPECT_GE(cost.wall, 190ms);
  EXPECT_LT(cost.cpu, cost.wall / 4);
}

TEST_F(ServiceBackendTest, AScreenPollingForAKeyThatNeverComesSleepsBetweenPolls) {
  int polls = 0;
  const Cost cost = CostOf([&] {
    const auto until = std::chrono::steady_clock::now() + 500ms;
    while (std::chrono::steady_clock::now() < until) {
      EXPECT_FALSE(KeyPressed());
      ++polls;
    }
  });
  EXPECT_LT(cost.cpu, cost.wall / 4);
  // Fewer than 500 polls in 500 ms means that a poll takes more than 1 ms on average.
  EXPECT_LT(polls, 500) << "a spinning poll makes millions";
}

TEST_F(ServiceBackendTest, AcquisitionsKeyPollsBetweenSamplesCostNoSleep) {
  // Each sample's reads make the poll after it busy: a poll that slept would add 10 ms.
  const Cost cost = CostOf([] {
    // The reads alone take 200 ms. With 10 ms of sleep in each poll the loop would need about 1200
    // ms, well over the limit of 900 ms.
    for (int sample = 0; sample < 100; ++sample) {
      Backend().SpendMicroseconds(2000);
      KeyPressed();
    }
  });
  EXPECT_GE(cost.wall, 190ms);
  EXPECT_LT(cost.wall, 900ms);
}

TEST_F(ServiceBackendTest, SigtermCutsALongDelayShort) {
  SigtermAfter(200ms);
  // The full wait would be a minute, so ending within 5 s shows that the signal cut it, and
  // lasting 150 ms shows that it did not return at once.
  const Cost cost = CostOf([] { Delay(60'000); });
  EXPECT_TRUE(OrderlyEndRequested());
  EXPECT_GE(cost.wall, 150ms);
  EXPECT_LT(cost.wall, 5000ms);
  ClearOrderlyEnd();
}

TEST_F(ServiceBackendTest, ReadingAKeyWaitsAsleepUntilSigterm) {
  SigtermAfter(300ms);
  // Starts at 1 so that the 0 checked below must have come from ReadKey.
  std::uint8_t code = 1;
  const Cost cost = CostOf([&] { code = ReadKey(); });
  EXPECT_EQ(code, 0) << "no key ever comes";
  EXPECT_GE(cost.wall, 250ms);
  EXPECT_LT(cost.wall, 5000ms);
  EXPECT_LT(cost.cpu, 50ms);
  ClearOrderlyEnd();
}

TEST_F(ServiceBackendTest, KeepsTheSystemsClockAndRealTime) {
  const std::time_t before = std::time(nullptr);
  const WallClockInstant now = Backend().WallClock();
  // The system's whole seconds are read before and after the backend's clock, so a second that
  // turns over in between does not fail the test.
  EXPECT_GE(now.seconds, static_cast<std::int64_t>(before));
  EXPECT_LE(now.seconds, static_cast<std::int64_t>(std::time(nullptr)));
  const std::uint64_t start_us = Backend().NowMicroseconds();
  std::this_thread::sleep_for(50ms);
  EXPECT_GE(Backend().NowMicroseconds() - start_us, 45'000u);
}

}  // namespace
}  // namespace quarne
