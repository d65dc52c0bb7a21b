#pragma once
// A recording replayed through the receiver chain at the box's clock: each read
// hears the recording up to its moment and no further, so in the headless driver's
// virtual time a replay is deterministic, and in the window it keeps real time.
// A sound (a WAV file) enters the chain at its audio frames, an IQ recording at the
// receiver (boxes/pulse_chain_graph.h).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "boxes/iq_samples.h"
#include "boxes/pulse_chain_graph.h"
#include "boxes/pulse_edge_feed.h"
#include "boxes/spsc_queue.h"

namespace quarne {

// What is replayed, a short piece at a time: audio frames (full scale 1) or IQ samples.
template <typename Sample>
class ReplayedSamples {
 public:
  virtual ~ReplayedSamples() = default;
  virtual double rate_hz() const = 0;
  // The most frames one NextPiece gives.
  virtual std::size_t max_piece_frames() const = 0;
  // From the start again: the box was powered.
  virtual void Restart() = 0;
  // The frames that follow, about a millisecond of them, into `frames`; how many.
  // After the end of the recording: silence, or the recording again.
  virtual std::size_t NextPiece(Sample* frames) = 0;
  // Nothing more will be heard until Restart: the recording has ended, is not looped,
  // and what its filters still held has come out. The feed then stops asking.
  virtual bool Over() const { return false; }
};

using ReplayedSound = ReplayedSamples<float>;
using ReplayedIq = ReplayedSamples<IqSample>;

template <typename Sample>
class ReplayFeed final : public PulseEdgeFeed {
 public:
  // `graph` takes the recording's samples: from audio at its rate, or through a receiver.
  ReplayFeed(std::unique_ptr<ReplayedSamples<Sample>>&& recording, PulseChainGraph graph);
  // A sound, heard through the chain from its audio frames.
  ReplayFeed(std::unique_ptr<ReplayedSamples<Sample>>&& sound, const PulseChainSettings& chain)
    requires std::same_as<Sample, float>
      : ReplayFeed(std::move(sound), PulseChainGraph(sound->rate_hz(), chain)) {}

  void Start() override;
  void Stop() override {}
  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                         std::uint64_t& last_edge_us) override;

 private:
  bool ConsumePendingEdges(std::uint64_t now_us, std::uint64_t& last_edge_us);
  bool HearNextPiece(std::uint64_t now_us, std::uint64_t& last_edge_us);

  std::unique_ptr<ReplayedSamples<Sample>> recording_;
  PulseChainGraph graph_;
  std::vector<Sample> piece_;
  // The edges heard but not yet due, in order (the ring is used from this thread only).
  SpscQueue<std::uint64_t, 16384> pending_edges_;
};

using SoundReplayFeed = ReplayFeed<float>;
using IqReplayFeed = ReplayFeed<IqSample>;

}  // namespace quarne
