#pragma once
// Time for the backends: a monotonic clock, the pacing of serial-register reads in
// real time, and the system's wall clock.

#include <cstdint>

#include "machine/backend.h"

namespace quarne {

// Nanoseconds of the monotonic clock (never set back, not moved by clock changes).
std::uint64_t MonotonicNanoseconds();
// Sleeps until the monotonic clock reaches `target_ns`; returns at once if it has.
void SleepUntilMonotonic(std::uint64_t target_ns);

// The system's wall clock now (CLOCK_REALTIME); machine/clock.h gives its calendar.
WallClockInstant SystemWallClock();

// Paces register reads so that each takes its cost in real time on average: a
// target moment moves on by every cost and the caller sleeps until it is reached.
// After a pause (a delay, a screen waiting for a key) the target starts again from
// now rather than letting reads race to catch up.
class ReadPacer {
 public:
  // How far the target may lag behind the clock before pacing starts afresh.
  static constexpr std::uint64_t CatchUpLimitNs = 2'000'000;

  void Spend(std::uint64_t cost_us);
  // Work between two samples has taken real time of its own: the next read paces
  // from now, so the first sample after it is not cut short by reads racing ahead.
  void Restart() { target_ns_ = 0; }
  // The target after adding `cost_us` at `now_ns`: the arithmetic of Spend.
  std::uint64_t NextTarget(std::uint64_t now_ns, std::uint64_t cost_us);

 private:
  std::uint64_t target_ns_ = 0;
};

}  // namespace quarne
