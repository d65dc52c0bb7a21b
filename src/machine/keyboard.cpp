#include "machine/keyboard.h"

#include <array>

#include "machine/backend.h"
#include "machine/orderly_end.h"

namespace quarne {

namespace {
// A ring of codes, fixed at compile time so queueing never allocates.
constexpr std::size_t KeyQueueCapacity = 256;

struct KeyQueue {
  std::array<std::uint8_t, KeyQueueCapacity> codes{};
  std::size_t head = 0;  // next code to read
  std::size_t count = 0;
};

KeyQueue key_queue;

std::uint8_t TakeQueuedCode() {
  const std::uint8_t code = key_queue.codes[key_queue.head];
  key_queue.head = (key_queue.head + 1) % KeyQueueCapacity;
  --key_queue.count;
  return code;
}
}  // namespace

bool KeyPressed() {
  Backend().OnServiceCall(ServiceCall::KeyPressed);
  return key_queue.count != 0;
}

std::uint8_t ReadKey() {
  Backend().OnServiceCall(ServiceCall::ReadKey);
  while (key_queue.count == 0) {
    if (OrderlyEndRequested()) return 0;
    Backend().WaitForInput();
  }
  return TakeQueuedCode();
}

// A key's codes go in together or not at all, so a full queue never splits an
// extended key from its scan code.
void QueueKeyCodes(std::span<const std::uint8_t> codes) {
  if (codes.size() > KeyQueueCapacity - key_queue.count) return;
  for (const std::uint8_t code : codes) {
    key_queue.codes[(key_queue.head + key_queue.count) % KeyQueueCapacity] = code;
    ++key_queue.count;
  }
}

void QueueKeyCode(std::uint8_t code) { QueueKeyCodes(std::span<const std::uint8_t>(&code, 1)); }

bool KeyQueueEmpty() { return key_queue.count == 0; }

void ClearKeyQueue() {
  key_queue.head = 0;
  key_queue.count = 0;
}

}  // namespace quarne
