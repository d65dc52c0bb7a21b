#pragma once
// The moment Finish gives the uploads until. The station's thread sets it once; the
// upload thread reads it before and during every transfer.

#include <atomic>
#include <chrono>
#include <limits>
#include <optional>

namespace quarne {

class FinishDeadline {
 public:
  using Clock = std::chrono::steady_clock;

  void Set(Clock::time_point when) {
    ticks_.store(when.time_since_epoch().count(), std::memory_order_release);
  }
  bool IsSet() const { return ticks_.load(std::memory_order_acquire) != Unset; }
  // None while unset; zero or less once passed.
  std::optional<Clock::duration> Left() const {
    const Clock::rep ticks = ticks_.load(std::memory_order_acquire);
    if (ticks == Unset) return std::nullopt;
    return Clock::time_point(Clock::duration(ticks)) - Clock::now();
  }
  bool Passed() const {
    const std::optional<Clock::duration> left = Left();
    return left && *left <= Clock::duration::zero();
  }

 private:
  static constexpr Clock::rep Unset = std::numeric_limits<Clock::rep>::max();
  std::atomic<Clock::rep> ticks_{Unset};
};

}  // namespace quarne
