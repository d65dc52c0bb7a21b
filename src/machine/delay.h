#pragma once
#include <cstdint>

namespace quarne {
// A busy wait; the backend pumps its events meanwhile.
void Delay(std::uint32_t delay_ms);
}
