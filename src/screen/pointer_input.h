#pragma once
// Pointer, keyboard and alert input as the interactive loops use them.

#include "station/station_state.h"

namespace quarne {

void PollPointer(StationState& state);  // PointerState from the driver's read
void ShowPointer();
void HidePointer();
void PlacePointer(const StationState& state);  // to PointerState's x and y
void AlertBeep();  // 1000 Hz for 150 ms

}  // namespace quarne
