#pragma once
// A recorded sound replayed through the pulse chain at the box's clock: each read
// hears the sound up to its moment and no further, so in the headless driver's
// virtual time a replay is deterministic, and in the window it keeps real time.

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "boxes/audio_pulse_chain.h"
#include "boxes/pulse_edge_feed.h"
#include "boxes/spsc_queue.h"

namespace quarne {

// What is replayed, a short piece at a time.
class ReplayedSound {
 public:
  virtual ~ReplayedSound() = default;
  virtual double rate_hz() const = 0;
  // The most frames one NextPiece gives.
  virtual std::size_t max_piece_frames() const = 0;
  // From the start again: the box was powered.
  virtual void Restart() = 0;
  // The frames that follow (full scale 1), about a millisecond of them, into `frames`;
  // how many. After the end of the recording: silence, or the recording again.
  virtual std::size_t NextPiece(float* frames) = 0;
  // Nothing more will be heard until Restart: the recording has ended, is not looped,
  // and what its filters still held has come out. The feed then stops asking.
  virtual bool Over() const { return false; }
};

class SoundReplayFeed final : public PulseEdgeFeed {
 public:
  SoundReplayFeed(std::unique_ptr<ReplayedSound> sound, const PulseChainSettings& settings);

  void Start() override;
  void Stop() override {}
  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                         std::uint64_t& last_edge_us) override;

 private:
  bool ConsumePendingEdges(std::uint64_t now_us, std::uint64_t& last_edge_us);
  bool HearNextPiece(std::uint64_t now_us, std::uint64_t& last_edge_us);

  std::unique_ptr<ReplayedSound> sound_;
  PulseChainSettings settings_;
  std::optional<AudioPulseChain> chain_;
  std::vector<float> piece_;
  // The edges heard but not yet due, in order (the ring is used from this thread only).
  SpscQueue<std::uint64_t, 16384> pending_edges_;
};

}  // namespace quarne
