#pragma once
// The RAW box and the status line's recording message.

#include "station/station_state.h"

namespace quarne {

// The RAW box emptied: white inside, black outline.
void DrawEmptyRawBox();
// While recording, the "X" in the box and the message with the raw file's name;
// otherwise the message that nothing is recorded. Black current.
void DrawRecordingMessage(const StationState& state);
// The status line cleared, then (and before it, with `with_box`, the empty box) the message.
void DrawRecordingIndicator(const StationState& state, bool with_box);

}  // namespace quarne
