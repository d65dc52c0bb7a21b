#include "host/service_supervision.h"

#include <systemd/sd-daemon.h>

#include <algorithm>
#include <optional>
#include <string>

#include "host/real_time.h"

namespace quarne {

namespace {

constexpr std::uint64_t ShortestPetIntervalUs = 1'000'000;

struct Supervision {
  bool started = false;
  bool ready_sent = false;
  std::uint64_t pet_interval_ns = 0;  // 0: no watchdog
  std::optional<std::uint64_t> last_pet_ns;
};

Supervision& Current() {
  static Supervision supervision;
  return supervision;
}

// One line: the protocol separates its assignments with newlines.
std::string StatusAssignment(std::string_view status) {
  std::string line = "STATUS=";
  for (const char c : status) line += c == '\n' || c == '\r' ? ' ' : c;
  return line;
}

void Send(const std::string& message) {
  if (Current().started) sd_notify(0, message.c_str());
}

}  // namespace

std::uint64_t PetIntervalUs(std::uint64_t watchdog_us) {
  return std::max(watchdog_us / 2, ShortestPetIntervalUs);
}

void StartSupervision() {
  Supervision& supervision = Current();
  supervision = Supervision{};
  supervision.started = true;
  std::uint64_t watchdog_us = 0;
  if (sd_watchdog_enabled(0, &watchdog_us) > 0 && watchdog_us > 0)
    supervision.pet_interval_ns = PetIntervalUs(watchdog_us) * 1000;
}

void NotifyReady(std::string_view status) {
  Supervision& supervision = Current();
  if (supervision.ready_sent) {
    NotifyStatus(status);
    return;
  }
  supervision.ready_sent = true;
  Send("READY=1\n" + StatusAssignment(status));
}

void NotifyStatus(std::string_view status) { Send(StatusAssignment(status)); }

void NotifyStopping(std::string_view status) { Send("STOPPING=1\n" + StatusAssignment(status)); }

void PetWatchdog() {
  Supervision& supervision = Current();
  if (!supervision.started || supervision.pet_interval_ns == 0) return;
  const std::uint64_t now_ns = MonotonicNanoseconds();
  if (supervision.last_pet_ns && now_ns - *supervision.last_pet_ns < supervision.pet_interval_ns) return;
  supervision.last_pet_ns = now_ns;
  sd_notify(0, "WATCHDOG=1");
}

}  // namespace quarne
