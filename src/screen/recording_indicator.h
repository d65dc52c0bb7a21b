#pragma once
// The RAW box and the status line's recording message.

#include "station/raw_recording_state.h"
#include "station/run_settings.h"

namespace quarne {

// The RAW box emptied: white inside, black outline.
void DrawEmptyRawBox();
// While recording, the "X" in the box and the message with the raw file's name;
// otherwise the message that nothing is recorded. Black current.
void DrawRecordingMessage(const RunSettings& settings, const RawRecordingState& raw);
// The status line cleared, then (and before it, with `with_box`, the empty box) the message.
void DrawRecordingIndicator(const RunSettings& settings, const RawRecordingState& raw, bool with_box);

}  // namespace quarne
