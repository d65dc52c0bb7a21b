#pragma once
// The system clock as the station reads it.

#include <cstdint>

namespace quarne {

struct DosDate {
  std::uint16_t year;        // four digits
  std::uint8_t month;        // 1..12
  std::uint8_t day;          // 1..31
  std::uint8_t day_of_week;  // 0 = Sunday
};
struct DosTime {
  std::uint8_t hour, minute, second, hundredths;
};

DosDate GetDate();
DosTime GetTime();

}  // namespace quarne
