#include "control/calibration_retry.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "control/hour_change.h"
#include "control/station_events.h"
#include "control/station_log.h"
#include "files/config_file.h"
#include "host/service_supervision.h"
#include "machine/backend.h"
#include "machine/delay.h"
#include "machine/orderly_end.h"
#include "screen/port_screen.h"

namespace quarne {

namespace {

constexpr std::uint64_t MicrosecondsPerMinute = 60'000'000;
constexpr std::uint64_t LongestDelayMs = 1000;

int failures_in_a_row = 0;

std::uint64_t MinutesFromNow(int minutes) {
  return Backend().NowMicroseconds() + static_cast<std::uint64_t>(minutes) * MicrosecondsPerMinute;
}

// Until the backend's clock reaches `until_us`, a second at a time, so that an orderly
// end is seen within one; false when one came.
bool WaitUnlessEnded(std::uint64_t until_us) {
  for (;;) {
    PetWatchdog();
    if (OrderlyEndRequested()) return false;
    const std::uint64_t now_us = Backend().NowMicroseconds();
    if (now_us >= until_us) return true;
    const std::uint64_t left_ms = (until_us - now_us + 999) / 1000;  // rounded up: the wait never ends early
    Delay(static_cast<std::uint32_t>(std::min(LongestDelayMs, left_ms)));
  }
}

void AnnounceRetry(const StationState& state, int minutes) {
  LogCalibrationFailed(state, minutes);
  NotifyReady("calibration failed on " + state.settings.PortName.str() + "; next try in " + std::to_string(minutes) +
              " min");
}

// Port, threshold and language stay; the next run start calibrates.
void ForgetSamplingCount(StationState& state) {
  state.settings.SamplingCount = 0.0;
  WriteConfig(state.settings);
}

}  // namespace

int RetryWaitMinutes(int failures) {
  int minutes = 1;
  for (int failure = 1; failure < failures && minutes < LongestRetryWaitMinutes; ++failure) minutes *= 2;
  return std::min(minutes, LongestRetryWaitMinutes);
}

LifecycleStep RetryCalibrationLater(StationState& state, bool recalibration) {
  if (recalibration) WriteHourAndReports(state);
  const int minutes = RetryWaitMinutes(++failures_in_a_row);
  // The wait runs from the line that announces it.
  const std::uint64_t retry_at_us = MinutesFromNow(minutes);
  const std::string port = state.settings.PortName.str();
  AnnounceRetry(state, minutes);
  ForgetSamplingCount(state);
  ShowInterfaceError(state.settings, state.input);
  NoteActivity(state, StationActivity::Waiting);
  if (!WaitUnlessEnded(retry_at_us)) return LifecycleStep::ShutDown;
  LogCalibrationTriedAgain(port, failures_in_a_row + 1);
  NotifyStatus("calibrating on " + port);
  return LifecycleStep::StartRun;
}

void CalibrationSucceeded() { failures_in_a_row = 0; }

}  // namespace quarne
