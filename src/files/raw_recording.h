#pragma once
// Raw sample recording: one byte per acquired sample in the hour's .RAW file, one
// index line per echo in its .NDX file.

#include <cstdint>

#include "control/station_state.h"

namespace quarne {

void RawHourEnd(StationState& state);                  // closes RawFile if open
void RawHourStart(StationState& state, int hour);     // names; files started when recording
// At every acquisition entry: the indicator, WriteConfig, fresh files when recording.
// After a Recalibration within the same hour, recording goes on in the same files.
void RawAcquisitionStart(StationState& state, bool after_recalibration);
void RecordSample(StationState& state, std::int16_t sample);  // one byte, written at once
void RawBlockEnd(StationState& state);      // BlockEndPosition, RawPosition
void WriteEchoIndexLine(StationState& state);
void SwitchRawRecording(StationState& state);  // the RawCheckBox
void CloseRawFile(StationState& state);
// The status line message (and with `with_box` the box and its "X").
void DrawRecordingIndicator(const StationState& state, bool with_box);

}  // namespace quarne
