/*
 * Reads the system clocks and sleeps until absolute moments; ReadPacer joins the two, keeping one
 * running target that Spend moves on and waits for.
 */
#include "host/real_time.h"

#include <time.h>

#include <cerrno>
#include <ctime>

namespace quarne {

std::uint64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000u + static_cast<std::uint64_t>(now.tv_nsec);
}

void SleepUntilMonotonic(std::uint64_t target_ns) {
  timespec target{};
  target.tv_sec = static_cast<std::time_t>(target_ns / 1'000'000'000u);
  target.tv_nsec = static_cast<long>(target_ns % 1'000'000'000u);
  // An absolute target: a signal's interruption resumes without drifting.
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &target, nullptr) == EINTR) {
  }
}

WallClockInstant SystemWallClock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return WallClockInstant{static_cast<std::int64_t>(now.tv_sec), static_cast<std::int32_t>(now.tv_nsec)};
}

std::uint64_t ReadPacer::NextTarget(std::uint64_t now_ns, std::uint64_t cost_us) {
  // A target 3 ms behind is past the 2 ms limit and restarts at now, as does the 0 left by
  // Restart. One 1 ms behind is kept, so the next reads go without sleep until their costs have
  // made up the lag.
  if (target_ns_ + CatchUpLimitNs < now_ns) target_ns_ = now_ns;
  target_ns_ += cost_us * 1000u;
  return target_ns_;
}

void ReadPacer::Spend(std::uint64_t cost_us) {
  const std::uint64_t now_ns = MonotonicNanoseconds();
  const std::uint64_t target_ns = NextTarget(now_ns, cost_us);
  // Reads catching up a lag go without the system call of a sleep.
  if (target_ns > now_ns) SleepUntilMonotonic(target_ns);
}

}  // namespace quarne
