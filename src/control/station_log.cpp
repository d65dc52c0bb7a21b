#include "control/station_log.h"

#include <cstdint>
#include <cstdio>
#include <optional>

#include "acquisition/calibration.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/runtime_error.h"
#include "screen/port_screen.h"
#include "station/station_settings.h"

namespace quarne {

namespace {

constexpr std::uint64_t MicrosecondsPerSecond = 1'000'000;
constexpr std::uint64_t MicrosecondsPerHour = 3600 * MicrosecondsPerSecond;

struct LogState {
  bool active = false;
  StationLogSettings settings;
  bool start_told = false;
  bool signal_lost = false;
  std::uint64_t signal_lost_at_us = 0;
  std::optional<std::uint64_t> quiet_since_us;  // the last echo, or the signal's return
  bool silence_told = false;
};

LogState& Log() {
  static LogState log;
  return log;
}

std::uint64_t NowUs() { return Backend().NowMicroseconds(); }

std::string TwoDigits(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

std::string Stamp() {
  const CalendarTime now = CalendarAt(Backend().WallClock(), CurrentClockZone());
  return std::to_string(now.year) + "-" + TwoDigits(now.month) + "-" + TwoDigits(now.day) + " " +
         TwoDigits(now.hour) + ":" + TwoDigits(now.minute) + ":" + TwoDigits(now.second);
}

void Write(const std::string& text) {
  if (!Log().active) return;
  const std::string line = Stamp() + " " + text + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

std::string WholeCount(double count) {
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.0f", count);
  return digits;
}

std::string DurationText(std::uint64_t us) {
  const std::uint64_t seconds = us / MicrosecondsPerSecond;
  if (seconds < 60) return std::to_string(seconds) + " s";
  if (seconds < 3600) return std::to_string(seconds / 60) + " min " + std::to_string(seconds % 60) + " s";
  return std::to_string(seconds / 3600) + " h " + TwoDigits(static_cast<int>(seconds % 3600 / 60)) + " min";
}

std::string FailureText(const StationState& state) {
  const std::string level = std::to_string(static_cast<int>(state.calibration.CalibrationLevel));
  switch (CalibrationFailureOf(state.calibration, state.settings.SamplingCount)) {
    case CalibrationFailure::NoSignal:
      return "hardly a pulse (level " + level + " at sampling count " + WholeCount(state.settings.SamplingCount) +
             "): no interface on the port, a cable out, or a silent input";
    case CalibrationFailure::TooWeak:
      return "the signal is too weak (level " + level + " at sampling count " +
             WholeCount(state.settings.SamplingCount) + ", the limit)";
    case CalibrationFailure::TooStrong:
      return "the signal is too strong (level " + level + " even at the fewest readings)";
    case CalibrationFailure::DamagedCount:
      return std::string(ConfigFileName) + " holds a sampling count no calibration gives";
  }
  return "unknown";
}

std::string DayOf(const StationState& state) {
  return state.day.YearText.str() + "-" + state.day.MonthText.str() + "-" + state.day.DayText.str();
}

std::string HourText(const StationState& state) {
  return "hour " + std::to_string(state.hour.CurrentHour) + " of " + DayOf(state);
}

void SignalLost(const StationState& state) {
  LogState& log = Log();
  log.signal_lost = true;
  log.signal_lost_at_us = NowUs();
  Write("signal lost on " + state.settings.PortName.str() + ": a whole block without a pulse");
}

void SignalBack(const StationState& state) {
  LogState& log = Log();
  log.signal_lost = false;
  log.quiet_since_us = NowUs();
  log.silence_told = false;
  Write("signal back on " + state.settings.PortName.str() + " after " + DurationText(NowUs() - log.signal_lost_at_us));
}

void WatchSilence(const StationState& state, bool echo_counted) {
  LogState& log = Log();
  const std::uint64_t now = NowUs();
  if (echo_counted || !log.quiet_since_us) {
    log.quiet_since_us = now;
    log.silence_told = false;
    return;
  }
  const int hours = log.settings.silence_hours;
  if (hours <= 0 || log.silence_told) return;
  if (now - *log.quiet_since_us < static_cast<std::uint64_t>(hours) * MicrosecondsPerHour) return;
  log.silence_told = true;
  Write("no echo for " + Counted(hours, "hour", "hours") + " while the signal is there (threshold " +
        std::to_string(state.settings.Threshold) + ")");
}

}  // namespace

void StartStationLog(const StationLogSettings& settings) {
  Log() = LogState{};
  Log().active = true;
  Log().settings = settings;
}

std::string Counted(long count, std::string_view one, std::string_view many) {
  return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

std::string PortWithSource(std::string_view port_name) {
  const int number = PortNumberOfName(port_name);
  if (number == 0) return std::string(port_name);
  return std::string(port_name) + " on " + Log().settings.sources[static_cast<std::size_t>(number - 1)];
}

void LogRunStart(const StationState& state, bool calibrates) {
  if (Log().start_told) return;
  Log().start_told = true;
  const std::string count =
      calibrates ? std::string("sampling count to be found by calibration")
                 : "sampling count " + WholeCount(state.settings.SamplingCount) + " from " + ConfigFileName;
  const std::string clock = CurrentClockZone() == ClockZone::Universal ? "UT" : "local time";
  Write(std::string(SoftwareName) + " starts: " + PortWithSource(state.settings.PortName) + ", " + count +
        ", threshold " + std::to_string(state.settings.Threshold) + ", counting in " + clock);
}

void LogCalibrationDone(const StationState& state, bool recalibration) {
  Write(std::string(recalibration ? "recalibration" : "calibration") + " done on " + state.settings.PortName.str() +
        ": sampling count " + WholeCount(state.settings.SamplingCount));
}

void LogCalibrationFailed(const StationState& state, int next_try_minutes) {
  // The signal is looked at afresh once acquisition runs again.
  Log().quiet_since_us.reset();
  Log().signal_lost = false;
  Write("calibration failed on " + state.settings.PortName.str() + ": " + FailureText(state) + "; next try in " +
        Counted(next_try_minutes, "minute", "minutes"));
}

void LogCalibrationTriedAgain(std::string_view port_name, int attempt) {
  Write("calibration on " + std::string(port_name) + " tried again (attempt " + std::to_string(attempt) + ")");
}

void LogAcquisitionUnderWay() {
  if (!Log().quiet_since_us) Log().quiet_since_us = NowUs();
}

void LogHourCounted(const StationState& state) {
  Write(HourText(state) + ": " + Counted(state.hour.EchoCount, "echo", "echoes"));
}

void LogBlockEnd(const StationState& state, BlockSeen seen) {
  if (!Log().active) return;
  if (!seen.pulse_seen) {
    if (!Log().signal_lost) SignalLost(state);
    return;
  }
  if (Log().signal_lost) SignalBack(state);
  WatchSilence(state, seen.echo_counted);
}

void LogFileError(int code, std::string_view file) {
  Write("file error, the station stops: Runtime error " + std::to_string(code) + ": " +
        std::string(RunTimeErrorText(code)) + (file.empty() ? "" : ": " + std::string(file)));
}

void LogEnd(const StationState& state, bool asked_from_outside) {
  if (!asked_from_outside) {
    Write("stopping");
    return;
  }
  Write("stopping on request: " + HourText(state) + " so far, " + Counted(state.hour.EchoCount, "echo", "echoes") +
        ", written");
}

}  // namespace quarne
