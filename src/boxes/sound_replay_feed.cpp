#include "boxes/sound_replay_feed.h"

#include <limits>

namespace quarne {

namespace {

// The graph's sink for a replay: edges already due fold into this read (a read sees
// one edge or none); later ones wait for their time.
struct DueOrPending {
  std::uint64_t now_us;
  SpscQueue<std::uint64_t, 16384>& pending;
  std::uint64_t& last_edge_us;
  bool edge_seen = false;

  void PushEdge(std::uint64_t edge_us) {
    if (edge_us <= now_us) {
      edge_seen = true;
      last_edge_us = edge_us;
    } else {
      pending.TryPush(edge_us);
    }
  }
  // A replay is heard at the reads' pace: nothing runs ahead of them to settle.
  void Settle(std::uint64_t /*audio_us*/) {}
};

}  // namespace

template <typename Sample>
ReplayFeed<Sample>::ReplayFeed(std::unique_ptr<ReplayedSamples<Sample>>&& recording, PulseChainGraph graph)
    : recording_(std::move(recording)), graph_(std::move(graph)), piece_(recording_->max_piece_frames()) {}

template <typename Sample>
void ReplayFeed<Sample>::Start() {
  recording_->Restart();
  graph_.Restart();
  pending_edges_.ResetWhileIdle();
}

template <typename Sample>
bool ReplayFeed<Sample>::ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                                           std::uint64_t& last_edge_us) {
  bool edge_seen = ConsumePendingEdges(now_us, last_edge_us);
  while (!recording_->Over() && graph_.settled_us() <= now_us) edge_seen |= HearNextPiece(now_us, last_edge_us);
  const std::uint64_t* next_edge_us = pending_edges_.Front();
  // Once the recording is over, the port hears nothing again: no read needs to look.
  const std::uint64_t nothing_due = std::numeric_limits<std::uint64_t>::max();
  next_check_us = next_edge_us != nullptr ? *next_edge_us : recording_->Over() ? nothing_due : graph_.settled_us();
  return edge_seen;
}

template <typename Sample>
bool ReplayFeed<Sample>::ConsumePendingEdges(std::uint64_t now_us, std::uint64_t& last_edge_us) {
  bool edge_seen = false;
  for (const std::uint64_t* edge_us = pending_edges_.Front(); edge_us != nullptr && *edge_us <= now_us;
       edge_us = pending_edges_.Front()) {
    last_edge_us = *edge_us;
    pending_edges_.PopFront();
    edge_seen = true;
  }
  return edge_seen;
}

template <typename Sample>
bool ReplayFeed<Sample>::HearNextPiece(std::uint64_t now_us, std::uint64_t& last_edge_us) {
  const std::size_t frames = recording_->NextPiece(piece_.data());
  DueOrPending sink{now_us, pending_edges_, last_edge_us};
  graph_.Process(piece_.data(), frames, sink);
  return sink.edge_seen;
}

template class ReplayFeed<float>;
template class ReplayFeed<IqSample>;

}  // namespace quarne
