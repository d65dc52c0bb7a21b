#pragma once
// What the echo rule found in one block of samples: the block's figures, its echoes,
// and whether the signal saturated or was lost. Made in acquisition/, read by the
// loop and by every output (screen, files, the status page, the service log).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quarne {

enum class EchoKind : std::uint8_t {
  Block,     // the block rule: the block's dispersion above the threshold; the echo spans the block
  Echo,      // the event rule: a meteor's echo, counted
  Click,     // the event rule: too brief for a meteor; set aside
  Aircraft,  // the event rule: too slow a rise, or too long; set aside
  Level,     // the event rule: the level changed for good; set aside
};

// As the echo log and the trace write it.
constexpr std::string_view EchoKindName(EchoKind kind) {
  switch (kind) {
    case EchoKind::Click: return "click";
    case EchoKind::Aircraft: return "aircraft";
    case EchoKind::Level: return "level";
    default: return "echo";
  }
}

// Whether the hour counts it.
constexpr bool Counted(EchoKind kind) { return kind == EchoKind::Block || kind == EchoKind::Echo; }

// Positions are sample offsets in the block: the echo holds samples start .. end - 1;
// the event rule's may start (and end) before the block, at a negative offset.
struct BlockEcho {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::int16_t peak = 0;  // the highest sample among them
  EchoKind kind = EchoKind::Block;
};

// Room for more echoes than any block can hold apart; kept inline so that a block's
// result never allocates.
constexpr std::size_t MostEchoesPerBlock = 8;

struct BlockResult {
  std::array<std::uint16_t, 256> value_counts{};  // how many samples have each value
  std::int16_t flux = 0;                           // the mean, rounded half away from zero
  std::int16_t minimum = 255, maximum = 0;
  std::int16_t midrange = 0;                       // minimum + (range + 1) / 2
  std::int16_t dispersion = 0;                     // |flux - midrange|
  std::int16_t threshold = 0;                      // what the dispersion was held against

  std::array<BlockEcho, MostEchoesPerBlock> echoes{};
  std::size_t echo_count = 0;
  double sample_period_s = 0.0;  // the time a sample took, as measured; 0: not known

  bool saturated = false;             // the mean reached the top of the sample range
  bool signal_lost = false;           // every sample 0: no pulse reached the interface
  bool recalibration_wanted = false;  // the sampling count no longer suits the signal
  // The level is low for a while after a strong echo (the event rule): no sign that a
  // calibration was misled.
  bool after_strong_echo = false;

  // The echoes the hour counts (the set-aside ones left out).
  std::size_t CountedEchoes() const {
    std::size_t counted = 0;
    for (std::size_t i = 0; i < echo_count; ++i) counted += Counted(echoes[i].kind) ? 1 : 0;
    return counted;
  }
  bool HasEcho() const { return CountedEchoes() > 0; }
};

}  // namespace quarne
