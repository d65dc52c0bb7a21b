#pragma once
// The acquisition loop's side of the status page: its figures and, while someone looks,
// its screen, published on a SnapshotBoard once per block. Loop thread only.

#include <memory>
#include <string_view>

#include "station/day_counts.h"
#include "station/station_snapshot.h"
#include "control/station_state.h"

namespace quarne {

// From now on every block end publishes on `board`; nullptr stops the publication.
void PublishOn(std::shared_ptr<SnapshotBoard> board);
// The day file's counts as the chart was drawn from them: the day's hours until the next read.
void NoteDayCounts(const DayCounts& counts);
// An outcome of the upload, as its line for the log says it; shown from the next block.
void NoteUploadOutcome(std::string_view line, bool sent);
// One block's publication; nothing without a board. Never waits for a reader.
void PublishSnapshot(const StationState& state);
// While a calibration draws its samples: the screen alone, copied as a block end copies
// it (while watched, else the first copy and one a minute), looked at ten times a
// second at most. The figures wait for the first block. Never waits for a reader.
void PublishCalibrationScreen();

}  // namespace quarne
