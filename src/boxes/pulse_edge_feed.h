#pragma once
// Where the sound-driven interface box gets its CTS edges: the sound card's capture
// or a WAV file. Times are the box's: microseconds since it was powered on.

#include <cstdint>
#include <string>

namespace quarne {

class PulseEdgeFeed {
 public:
  virtual ~PulseEdgeFeed() = default;

  // The box is powered (MCR 3 after 0): the sound starts again at box time 0.
  virtual void Start() = 0;
  // The box loses power (MCR 0).
  virtual void Stop() = 0;

  // Between Start and Stop only: consumes every edge at or before `now_us`; true
  // when there was at least one, with `last_edge_us` set to the latest of them.
  // Sets `next_check_us` to the box time before which nothing can change: the next
  // known edge, or when more sound must be looked at.
  virtual bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                                 std::uint64_t& last_edge_us) = 0;
};

}  // namespace quarne
