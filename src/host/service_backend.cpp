#include "host/service_backend.h"

#include <algorithm>

#include "host/real_time.h"
#include "host/screenless_backend.h"
#include "machine/orderly_end.h"

namespace quarne {

namespace {

constexpr std::uint64_t NsPerMs = 1'000'000;
// Service calls in a row with no register read between them: a loop polling for input
// that will never come. From then on each call sleeps, so the loop costs next to nothing.
constexpr std::uint32_t IdleCallsBeforeSleeping = 6;
constexpr std::uint32_t IdleSleepMs = 10;

// Sleeps until `deadline_ns`, in steps short enough to see an orderly end soon.
void SleepUntilOrEnd(std::uint64_t deadline_ns) {
  while (!OrderlyEndRequested()) {
    const std::uint64_t now_ns = MonotonicNanoseconds();
    if (now_ns >= deadline_ns) return;
    SleepUntilMonotonic(std::min(deadline_ns, now_ns + ServiceWakeIntervalMs * NsPerMs));
  }
}

class ServiceBackend final : public ScreenlessBackend {
 public:
  void OnServiceCall(ServiceCall call) override {
    pacer_.Restart();
    const bool idle = !read_since_last_call_ && !OrderlyEndRequested();
    read_since_last_call_ = false;
    idle_calls_ = idle ? std::min(idle_calls_ + 1, IdleCallsBeforeSleeping) : 0;
    if (idle_calls_ >= IdleCallsBeforeSleeping && call != ServiceCall::Delay)
      SleepUntilOrEnd(MonotonicNanoseconds() + IdleSleepMs * NsPerMs);
  }

  // No key ever comes: only an orderly end ends the wait.
  void WaitForInput() override { SleepUntilOrEnd(UINT64_MAX); }

  void Delay(std::uint32_t delay_ms) override {
    SleepUntilOrEnd(MonotonicNanoseconds() + std::uint64_t{delay_ms} * NsPerMs);
  }

  std::uint64_t NowMicroseconds() override { return (MonotonicNanoseconds() - start_ns_) / 1000; }
  void SpendMicroseconds(std::uint64_t cost_us) override {
    read_since_last_call_ = true;
    pacer_.Spend(cost_us);
  }
  WallClockInstant WallClock() override { return SystemWallClock(); }


 private:
  ReadPacer pacer_;
  std::uint64_t start_ns_ = MonotonicNanoseconds();
  bool read_since_last_call_ = false;
  std::uint32_t idle_calls_ = 0;
};

}  // namespace

std::unique_ptr<PlatformBackend> MakeServiceBackend() { return std::make_unique<ServiceBackend>(); }

}  // namespace quarne
