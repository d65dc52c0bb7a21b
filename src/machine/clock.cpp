#include "machine/clock.h"

#include "machine/backend.h"

namespace quarne {

DosDate GetDate() {
  const LocalDateTime now = Backend().LocalTime();
  return DosDate{static_cast<std::uint16_t>(now.year), static_cast<std::uint8_t>(now.month),
                 static_cast<std::uint8_t>(now.day), static_cast<std::uint8_t>(now.day_of_week)};
}

DosTime GetTime() {
  const LocalDateTime now = Backend().LocalTime();
  return DosTime{static_cast<std::uint8_t>(now.hour), static_cast<std::uint8_t>(now.minute),
                 static_cast<std::uint8_t>(now.second), static_cast<std::uint8_t>(now.hundredths)};
}

}  // namespace quarne
