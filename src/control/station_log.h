#pragma once
// The station's log, for an observer who is not there (--service, --unattended): one
// line per event on standard error, which systemd keeps in the journal, stamped
// "YYYY-MM-DD HH:MM:SS" in the clock the station counts in. The run's start, each
// calibration, each hour's count, the signal lost and back, a long silence, a file
// error, the end; never a line per block or per echo. Silent until StartStationLog.

#include <array>
#include <string>
#include <string_view>

#include "control/station_state.h"

namespace quarne {

constexpr int DefaultSilenceHours = 3;

struct StationLogSettings {
  std::array<std::string, 4> sources;     // what COM 1 to 4 reach, as the command line named them
  int silence_hours = DefaultSilenceHours;  // 0: no silence is worth a line
};

void StartStationLog(const StationLogSettings& settings);

// The first run's start: the version, the port and what it reaches, the sampling count
// (or that a calibration finds it), the threshold and the clock.
void LogRunStart(const StationState& state, bool calibrates);
void LogCalibrationDone(const StationState& state, bool recalibration);
void LogCalibrationFailed(const StationState& state, int next_try_minutes);
void LogCalibrationTriedAgain(std::string_view port_name, int attempt);
// Acquisition runs: a silence is measured from here unless one is being measured.
void LogAcquisitionUnderWay();
// The hour just written: CurrentHour, its day, EchoCount.
void LogHourCounted(const StationState& state);
// What the block just analysed held.
struct BlockSeen {
  bool echo_counted = false;
  bool pulse_seen = true;  // false: not one pulse in the whole block
};
// The signal lost or back, and a silence while the signal is there that has gone on too long.
void LogBlockEnd(const StationState& state, BlockSeen seen);
void LogFileError(int code, std::string_view file);
void LogEnd(const StationState& state, bool asked_from_outside);

// "1 echo", "2 echoes": `count` with the word that agrees with it.
std::string Counted(long count, std::string_view one, std::string_view many);

// What COM port `port_name` reaches, as the log names it ("COM1 on sim:seed=3").
std::string PortWithSource(std::string_view port_name);

}  // namespace quarne
