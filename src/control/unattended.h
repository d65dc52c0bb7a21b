#pragma once
// The station with nobody at the keyboard (--service, --unattended): the log of its
// events, the service manager told how it goes and fed by the loops' own progress,
// and a failed calibration tried again later (control/calibration_retry.h) instead of
// waiting for a key. Until StartUnattended, every call here does nothing.

#include <array>
#include <string>

#include "control/station_log.h"
#include "control/station_state.h"

namespace quarne {

struct UnattendedSetup {
  std::array<std::string, 4> sources;  // what COM 1 to 4 reach, for the log
  int silence_hours = DefaultSilenceHours;
};

void StartUnattended(const UnattendedSetup& setup);
bool RunsUnattended();

// The run start has its port: the log's first line. `calibrates`: no sampling count yet.
void NoteRunStart(const StationState& state, bool calibrates);
void NoteCalibrationDone(const StationState& state, bool recalibration);
// Acquisition has entered its loop: the service is ready.
void NoteAcquisitionUnderWay(const StationState& state);
// The loop's proof of life for the watchdog, and the block's news for the log.
void NoteBlockEnd(const StationState& state, BlockSeen seen);
// The hour just written by the change of hour.
void NoteHourCounted(const StationState& state);
void NoteShutDown(const StationState& state);

}  // namespace quarne
