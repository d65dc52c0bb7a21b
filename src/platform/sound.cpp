#include "platform/sound.h"

#include "platform/backend.h"
#include "platform/trace.h"

namespace quarne {

void Sound(unsigned frequency_hz) {
  TraceEvent("beep");
  Backend().Sound(frequency_hz);
}

void NoSound() { Backend().NoSound(); }

}  // namespace quarne
