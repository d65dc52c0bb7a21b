#pragma once
// The keyboard as the station reads it: one byte per ReadKey, an extended key
// giving 0 on one call and its scan code on the next.

#include <cstdint>
#include <span>

namespace quarne {

// True while a code is waiting; consumes nothing.
bool KeyPressed();
// The next code, waiting for one if none is queued.
std::uint8_t ReadKey();

// Backends put the codes of the keys typed here.
void QueueKeyCodes(std::span<const std::uint8_t> codes);
void QueueKeyCode(std::uint8_t code);
bool KeyQueueEmpty();
void ClearKeyQueue();

}  // namespace quarne
