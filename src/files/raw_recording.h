#pragma once
// Raw sample recording: one byte per acquired sample in the hour's .RAW file, one
// index line per echo in its .NDX file.

#include <cstdint>

#include "station/station_state.h"

namespace quarne {

void RawHourEnd(StationState& state);                  // closes RawFile if open
// The names for `hour`; when recording, both files started empty and RawPosition 0.
void RawHourStart(StationState& state, int hour);
// At every acquisition entry: WriteConfig, fresh files when recording.
// After a Recalibration within the same hour, recording goes on in the same files
// with RawPosition continuing, so nothing recorded in the hour is lost.
void RawAcquisitionStart(StationState& state, bool after_recalibration);
// When recording, the sample's low byte, written to the disk's file at once.
void RecordSample(StationState& state, std::int16_t sample);
void RawBlockEnd(StationState& state);      // BlockEndPosition, RawPosition
// When recording: "EchoCount;BlockStartPosition;BlockEndPosition" appended.
void WriteEchoIndexLine(StationState& state);
// Both files of the hour started empty, RawPosition 0 (recording switched on).
void StartRecordingFiles(StationState& state);
void CloseRawFile(StationState& state);

}  // namespace quarne
