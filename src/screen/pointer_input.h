#pragma once
// Pointer, keyboard and alert input as the interactive loops use them.

#include "station/input_state.h"

namespace quarne {

void PollPointer(InputState& input);  // PointerState from the driver's read
void ShowPointer();
void HidePointer();
void PlacePointer(const InputState& input);  // to PointerState's x and y
void AlertBeep();  // 1000 Hz for 150 ms

}  // namespace quarne
