#pragma once
// Raw sample recording: one byte per acquired sample in the hour's .RAW file, one
// index line per echo in its .NDX file.

#include <cstdint>

#include "station/day_texts.h"
#include "station/raw_recording_state.h"
#include "station/run_settings.h"

namespace quarne {

void RawHourEnd(RawRecordingState& raw);  // closes RawFile if open
// The names for `hour`; when recording, both files started empty and RawPosition 0.
void RawHourStart(RawRecordingState& raw, const DayTexts& day, bool recording, int hour);
// At every acquisition entry: WriteConfig, fresh files when recording.
// After a Recalibration within the same hour, recording goes on in the same files
// with RawPosition continuing, so nothing recorded in the hour is lost.
void RawAcquisitionStart(RawRecordingState& raw, const RunSettings& settings, bool after_recalibration);
// When recording, the sample's low byte, written to the disk's file at once.
void RecordSample(const RawRecordingState& raw, bool recording, std::int16_t sample);
void RawBlockEnd(RawRecordingState& raw, int block_length);  // BlockEndPosition, RawPosition
// When recording: "echo_count;BlockStartPosition;BlockEndPosition" appended.
void WriteEchoIndexLine(const RawRecordingState& raw, bool recording, int echo_count);
// Both files of the hour started empty, RawPosition 0 (recording switched on).
void StartRecordingFiles(RawRecordingState& raw);
void CloseRawFile(RawRecordingState& raw);

}  // namespace quarne
