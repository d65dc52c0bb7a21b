/*
 * Traces the delay if a trace is open, then announces the service call to the backend before
 * asking it to wait.
 */
#include "machine/delay.h"

#include <string>

#include "machine/backend.h"
#include "machine/trace.h"

namespace quarne {

void Delay(std::uint32_t delay_ms) {
  if (TraceOpen()) TraceEvent("delay " + std::to_string(delay_ms));
  PlatformBackend& backend = Backend();
  backend.OnServiceCall(ServiceCall::Delay);
  backend.Delay(delay_ms);
}

}  // namespace quarne
