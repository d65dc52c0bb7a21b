#pragma once
// What the echo rule found in one block of samples: the block's figures, its echoes,
// and whether the signal saturated or was lost. Made in acquisition/, read by the
// loop and by every output (screen, files, the status page, the service log).

#include <array>
#include <cstddef>
#include <cstdint>

namespace quarne {

enum class EchoKind : std::uint8_t {
  Block,  // the block rule: the block's dispersion above the threshold; the echo spans the block
};

// Positions are sample offsets in the block: the echo holds samples start .. end - 1.
struct BlockEcho {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int16_t peak = 0;  // the highest sample among them
  EchoKind kind = EchoKind::Block;
};

// Room for more echoes than any block can hold apart; kept inline so that a block's
// result never allocates.
constexpr std::size_t MostEchoesPerBlock = 4;

struct BlockResult {
  std::array<std::uint16_t, 256> value_counts{};  // how many samples have each value
  std::int16_t flux = 0;                           // the mean, rounded half away from zero
  std::int16_t minimum = 255, maximum = 0;
  std::int16_t midrange = 0;                       // minimum + (range + 1) / 2
  std::int16_t dispersion = 0;                     // |flux - midrange|
  std::int16_t threshold = 0;                      // what the dispersion was held against

  std::array<BlockEcho, MostEchoesPerBlock> echoes{};
  std::size_t echo_count = 0;

  bool saturated = false;             // the mean reached the top of the sample range
  bool signal_lost = false;           // every sample 0: no pulse reached the interface
  bool recalibration_wanted = false;  // the sampling count no longer suits the signal

  bool HasEcho() const { return echo_count > 0; }
};

}  // namespace quarne
