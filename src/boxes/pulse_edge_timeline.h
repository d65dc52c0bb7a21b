#pragma once
// Pulse edges made on the capture thread, in audio time, and read on the station's
// thread in box time. The box's clock runs a little behind the newest sound, so a
// read never looks at a moment whose sound has not arrived: if the sound comes late
// the box's clock waits for it; a sound card's clock a little slow or fast is
// followed smoothly. Only the consumer's side is touched by a read: no lock, no allocation.

#include <atomic>
#include <cstdint>

#include "boxes/spsc_queue.h"

namespace quarne {

class PulseEdgeTimeline {
 public:
  static constexpr std::size_t Capacity = 65536;
  // While no edge is queued, how often a read looks at the queue again.
  static constexpr std::uint64_t RecheckUs = 200;
  // While the sound is too far ahead (or less than half the lead), the box's clock
  // runs faster (or slower) by this share: 1/32, a pulse rate change of 3 %.
  static constexpr std::int64_t ClockAdjustDivisor = 32;

  // `lead_us`: how far behind the newest sound the box's clock starts (it slows down
  // when less than half of that is left); `slack_us`: how much more than the lead it
  // may fall behind before it runs faster.
  PulseEdgeTimeline(std::uint64_t lead_us, std::uint64_t slack_us);

  // Producer (the capture thread).
  void PushEdge(std::uint64_t audio_us) {
    if (!edges_.TryPush(audio_us)) dropped_edges_.fetch_add(1, std::memory_order_relaxed);
  }
  // Every edge up to `audio_us` has been pushed.
  void Settle(std::uint64_t audio_us) { settled_us_.store(audio_us, std::memory_order_release); }

  // Consumer (the station's reads): see PulseEdgeFeed::ConsumeEdgesUntil.
  bool ConsumeEdgesUntil(std::uint64_t box_now_us, std::uint64_t& next_check_us,
                         std::uint64_t& last_edge_us);

  // Only while the producer is stopped.
  void ResetWhileIdle();

  std::uint64_t dropped_edges() const { return dropped_edges_.load(std::memory_order_relaxed); }
  // Audio time minus box time, once the first sound has come.
  std::int64_t audio_minus_box_us() const { return -offset_us_; }
  bool anchored() const { return anchored_; }

 private:
  std::int64_t AudioNow(std::uint64_t box_now_us, std::int64_t settled_us);
  void Anchor(std::int64_t box_us, std::int64_t settled_us);
  std::int64_t Hold(std::int64_t box_us, std::int64_t settled_us);
  std::int64_t GoOnFromHold(std::int64_t box_us, std::int64_t settled_us);
  std::int64_t AdjustmentStep(std::int64_t elapsed_us, std::int64_t most_us);
  std::int64_t RunFaster(std::int64_t elapsed_us, std::int64_t excess_lag_us);
  std::int64_t RunSlower(std::int64_t elapsed_us);

  std::int64_t lead_us_;
  std::int64_t slack_us_;
  SpscQueue<std::uint64_t, Capacity> edges_;
  std::atomic<std::uint64_t> settled_us_{0};
  std::atomic<std::uint64_t> dropped_edges_{0};
  // Consumer state: box time minus audio time.
  bool anchored_ = false;
  std::int64_t offset_us_ = 0;
  bool holding_ = false;
  std::int64_t held_audio_us_ = 0;
  std::int64_t last_box_us_ = 0;
  std::int64_t adjusting_us_ = 0;  // box time not yet turned into an adjustment
};

}  // namespace quarne
