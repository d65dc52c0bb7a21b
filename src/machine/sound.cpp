#include "machine/sound.h"

#include "machine/backend.h"
#include "machine/trace.h"

namespace quarne {

void Sound(unsigned frequency_hz) {
  TraceEvent("beep");
  Backend().Sound(frequency_hz);
}

void NoSound() { Backend().NoSound(); }

}  // namespace quarne
