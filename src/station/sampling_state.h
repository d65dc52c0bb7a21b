#pragma once
// The samples of the block under way and the trace's place in it. Owned by
// acquisition/sampling; the trace and the raw recording read it.

#include <array>
#include <cstdint>

namespace quarne {

constexpr std::int16_t ReferenceLevel = 127;
constexpr std::int16_t SampleBlockCapacity = 255;

struct SamplingState {
  double PollCounter = 0.0;
  std::array<std::uint16_t, 256> StatusTally{};
  std::int16_t Sample = 0;
  std::array<std::int16_t, SampleBlockCapacity> SampleBlock{};
  std::int16_t BlockLength = 255;
  std::int16_t SampleIndex = 0;
  std::int16_t PreviousIndex = 0;
  std::int16_t PreviousValue = 0;
};

}  // namespace quarne
