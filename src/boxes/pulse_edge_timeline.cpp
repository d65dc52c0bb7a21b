#include "boxes/pulse_edge_timeline.h"

#include <algorithm>

namespace quarne {

PulseEdgeTimeline::PulseEdgeTimeline(std::uint64_t lead_us, std::uint64_t slack_us)
    : lead_us_(static_cast<std::int64_t>(lead_us)), slack_us_(static_cast<std::int64_t>(slack_us)) {}

// The audio time the box hears now. While the sound is late the box's clock holds
// at the last sound there is, and goes on from there when more comes, so the edges
// that arrive late keep their spacing instead of falling into one read. A sound
// card slightly slower or faster than the box's clock is followed by running the
// box's clock a little slower or faster, so such a card never brings it to a hold.
std::int64_t PulseEdgeTimeline::AudioNow(std::uint64_t box_now_us, std::int64_t settled_us) {
  const auto box_us = static_cast<std::int64_t>(box_now_us);
  if (!anchored_) Anchor(box_us, settled_us);
  const std::int64_t elapsed_us = box_us - last_box_us_;
  last_box_us_ = box_us;
  if (holding_) return GoOnFromHold(box_us, settled_us);
  const std::int64_t audio_us = box_us - offset_us_;
  if (audio_us > settled_us) return Hold(box_us, settled_us);
  const std::int64_t lag_us = settled_us - audio_us;
  if (lag_us > lead_us_ + slack_us_) return audio_us + RunFaster(elapsed_us, lag_us - (lead_us_ + slack_us_));
  if (lag_us < lead_us_ / 2) return audio_us - RunSlower(elapsed_us);
  adjusting_us_ = 0;
  return audio_us;
}

void PulseEdgeTimeline::Anchor(std::int64_t box_us, std::int64_t settled_us) {
  offset_us_ = box_us - (settled_us - lead_us_);
  anchored_ = true;
  last_box_us_ = box_us;
}

std::int64_t PulseEdgeTimeline::Hold(std::int64_t box_us, std::int64_t settled_us) {
  holding_ = true;
  held_audio_us_ = settled_us;
  offset_us_ = box_us - settled_us;
  adjusting_us_ = 0;
  return settled_us;
}

std::int64_t PulseEdgeTimeline::GoOnFromHold(std::int64_t box_us, std::int64_t settled_us) {
  offset_us_ = box_us - held_audio_us_;
  if (settled_us > held_audio_us_) holding_ = false;
  return held_audio_us_;
}

// The adjustment earned by the box time spent adjusting: 1/ClockAdjustDivisor of it.
std::int64_t PulseEdgeTimeline::AdjustmentStep(std::int64_t elapsed_us, std::int64_t most_us) {
  adjusting_us_ += elapsed_us;
  const std::int64_t step_us = std::min(adjusting_us_ / ClockAdjustDivisor, most_us);
  adjusting_us_ -= step_us * ClockAdjustDivisor;
  return step_us;
}

std::int64_t PulseEdgeTimeline::RunFaster(std::int64_t elapsed_us, std::int64_t excess_lag_us) {
  const std::int64_t step_us = AdjustmentStep(elapsed_us, excess_lag_us);
  offset_us_ -= step_us;
  return step_us;
}

std::int64_t PulseEdgeTimeline::RunSlower(std::int64_t elapsed_us) {
  const std::int64_t step_us = AdjustmentStep(elapsed_us, elapsed_us);
  offset_us_ += step_us;
  return step_us;
}

bool PulseEdgeTimeline::ConsumeEdgesUntil(std::uint64_t box_now_us, std::uint64_t& next_check_us,
                                          std::uint64_t& last_edge_us) {
  const auto settled_us = static_cast<std::int64_t>(settled_us_.load(std::memory_order_acquire));
  if (settled_us == 0) {
    next_check_us = box_now_us + RecheckUs;
    return false;
  }
  const std::int64_t audio_us = AudioNow(box_now_us, settled_us);
  bool edge_seen = false;
  const std::uint64_t* edge_us = edges_.Front();
  for (; edge_us != nullptr && static_cast<std::int64_t>(*edge_us) <= audio_us; edge_us = edges_.Front()) {
    last_edge_us = static_cast<std::uint64_t>(static_cast<std::int64_t>(*edge_us) + offset_us_);
    edges_.PopFront();
    edge_seen = true;
  }
  next_check_us = edge_us != nullptr ? static_cast<std::uint64_t>(static_cast<std::int64_t>(*edge_us) + offset_us_)
                                     : box_now_us + RecheckUs;
  return edge_seen;
}

void PulseEdgeTimeline::ResetWhileIdle() {
  edges_.ResetWhileIdle();
  settled_us_.store(0, std::memory_order_relaxed);
  dropped_edges_.store(0, std::memory_order_relaxed);
  anchored_ = false;
  holding_ = false;
  held_audio_us_ = 0;
  last_box_us_ = 0;
  adjusting_us_ = 0;
  offset_us_ = 0;
}

}  // namespace quarne
