#pragma once
// The service manager's supervision of the station, in systemd's notify protocol
// through libsystemd: readiness, a status line, the watchdog, the stop. Nothing is
// sent before StartSupervision, nor by a process that was not given NOTIFY_SOCKET.

#include <cstdint>
#include <string_view>

namespace quarne {

// Learns whether the manager keeps a watchdog on this process, and how tight.
void StartSupervision();

// READY=1 with the status, the first time only; later calls send the status alone.
void NotifyReady(std::string_view status);
void NotifyStatus(std::string_view status);
void NotifyStopping(std::string_view status);

// Progress was made: WATCHDOG=1, at most once per PetIntervalUs of the monotonic
// clock. The callers are the loops themselves, so a loop that hangs stops the pets.
void PetWatchdog();

// Half the watchdog's time, but never more often than once a second: a watchdog
// under two seconds is too tight for a station whose blocks last seconds.
std::uint64_t PetIntervalUs(std::uint64_t watchdog_us);

}  // namespace quarne
