#include "boxes/sound_replay_feed.h"

#include <limits>

namespace quarne {

SoundReplayFeed::SoundReplayFeed(std::unique_ptr<ReplayedSound> sound, const PulseChainSettings& settings)
    : sound_(std::move(sound)), settings_(settings), piece_(sound_->max_piece_frames()) {}

void SoundReplayFeed::Start() {
  sound_->Restart();
  chain_.emplace(sound_->rate_hz(), settings_);
  pending_edges_.ResetWhileIdle();
}

bool SoundReplayFeed::ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                                        std::uint64_t& last_edge_us) {
  bool edge_seen = ConsumePendingEdges(now_us, last_edge_us);
  while (!sound_->Over() && chain_->settled_us() <= now_us) edge_seen |= HearNextPiece(now_us, last_edge_us);
  const std::uint64_t* next_edge_us = pending_edges_.Front();
  // Once the sound is over, the port hears nothing again: no read needs to look.
  const std::uint64_t nothing_due = std::numeric_limits<std::uint64_t>::max();
  next_check_us = next_edge_us != nullptr ? *next_edge_us : sound_->Over() ? nothing_due : chain_->settled_us();
  return edge_seen;
}

bool SoundReplayFeed::ConsumePendingEdges(std::uint64_t now_us, std::uint64_t& last_edge_us) {
  bool edge_seen = false;
  for (const std::uint64_t* edge_us = pending_edges_.Front(); edge_us != nullptr && *edge_us <= now_us;
       edge_us = pending_edges_.Front()) {
    last_edge_us = *edge_us;
    pending_edges_.PopFront();
    edge_seen = true;
  }
  return edge_seen;
}

// Edges already due fold into this read (a read sees one edge or none); later
// ones wait for their time.
bool SoundReplayFeed::HearNextPiece(std::uint64_t now_us, std::uint64_t& last_edge_us) {
  const std::size_t frames = sound_->NextPiece(piece_.data());
  bool edge_seen = false;
  chain_->Process(piece_.data(), frames, [&](std::uint64_t edge_us) {
    if (edge_us <= now_us) {
      edge_seen = true;
      last_edge_us = edge_us;
    } else {
      pending_edges_.TryPush(edge_us);
    }
  });
  return edge_seen;
}

}  // namespace quarne
