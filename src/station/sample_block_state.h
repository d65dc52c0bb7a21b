#pragma once
// The block of samples under way and the trace's place in it. Owned by control/ (the
// acquisition loop and the calibration run); screen/signal_trace moves the trace's pen
// (PreviousIndex, PreviousValue) as it plots.

#include <array>
#include <cstdint>

namespace quarne {

constexpr std::int16_t ReferenceLevel = 127;
constexpr std::int16_t SampleBlockCapacity = 255;

struct SampleBlockState {
  std::array<std::int16_t, SampleBlockCapacity> SampleBlock{};
  std::int16_t BlockLength = 255;
  std::int16_t SampleIndex = 0;
  std::int16_t PreviousIndex = 0;
  std::int16_t PreviousValue = 0;
};

}  // namespace quarne
