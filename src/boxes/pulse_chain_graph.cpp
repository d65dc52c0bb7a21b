#include "boxes/pulse_chain_graph.h"

namespace quarne {

PulseChainGraph::PulseChainGraph(double audio_rate_hz, const PulseChainSettings& chain)
    : settings_(chain), audio_rate_hz_(audio_rate_hz) {
  chain_.emplace(audio_rate_hz_, settings_);
}

PulseChainGraph::PulseChainGraph(std::unique_ptr<IqToAudio> receiver, std::size_t most_iq,
                                 const PulseChainSettings& chain)
    : settings_(chain),
      receiver_(std::move(receiver)),
      audio_(receiver_->MaxAudioFrames(most_iq)),
      audio_rate_hz_(receiver_->audio_rate_hz()) {
  chain_.emplace(audio_rate_hz_, settings_);
}

void PulseChainGraph::Restart() {
  if (receiver_) receiver_->Reset();
  chain_.emplace(audio_rate_hz_, settings_);
}

}  // namespace quarne
