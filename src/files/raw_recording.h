#pragma once
// Raw sample recording: one byte per acquired sample in the hour's .RAW file, one
// index line per echo in its .NDX file.

#include <cstdint>

#include "control/station_state.h"

namespace quarne {

void RawHourEnd(StationState& state);                  // closes RawFile if open
// The names for `hour`; when recording, both files started empty and RawPosition 0.
void RawHourStart(StationState& state, int hour);
// At every acquisition entry: the indicator, WriteConfig, fresh files when recording.
// After a Recalibration within the same hour, recording goes on in the same files
// with RawPosition continuing, so nothing recorded in the hour is lost.
void RawAcquisitionStart(StationState& state, bool after_recalibration);
// When recording, the sample's low byte, written to the disk's file at once.
void RecordSample(StationState& state, std::int16_t sample);
void RawBlockEnd(StationState& state);      // BlockEndPosition, RawPosition
// When recording: "EchoCount;BlockStartPosition;BlockEndPosition" appended.
void WriteEchoIndexLine(StationState& state);
void SwitchRawRecording(StationState& state);  // the RawCheckBox
void CloseRawFile(StationState& state);
// The status line message (and before it, with `with_box`, the empty white box);
// while recording, the "X" in the box and the message with the raw file's name.
void DrawRecordingIndicator(const StationState& state, bool with_box);

}  // namespace quarne
