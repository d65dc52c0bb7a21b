#include "host/real_time.h"

#include <time.h>

#include <cerrno>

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

LocalDateTime LocalDateTimeAt(std::time_t seconds, long nanoseconds) {
  std::tm local{};
  localtime_r(&seconds, &local);
  LocalDateTime result;
  result.year = local.tm_year + 1900;
  result.month = local.tm_mon + 1;
  result.day = local.tm_mday;
  result.day_of_week = local.tm_wday;
  result.hour = local.tm_hour;
  result.minute = local.tm_min;
  // A leap second reads as the last ordinary second of its minute.
  result.second = local.tm_sec > 59 ? 59 : local.tm_sec;
  result.hundredths = static_cast<int>(nanoseconds / 10'000'000);
  return result;
}

LocalDateTime SystemLocalTime() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return LocalDateTimeAt(now.tv_sec, now.tv_nsec);
}

std::uint64_t ReadPacer::NextTarget(std::uint64_t now_ns, std::uint64_t cost_us) {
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
