#pragma once
// The receiver chain, wired here once for every feed of the sound box, live or
// replayed. Each block takes Process(in, n, out):
//
//   IQ samples --IqReceiver--> audio frames --AudioPulseChain--> edges --> sink
//
// A radio or an IQ recording enters at the receiver; a sound card or a WAV file at
// the audio frames. The sink takes PushEdge(audio_us) for each edge and, after each
// Process, Settle(audio_us): every edge up to then has been pushed (the live feeds'
// PulseEdgeTimeline is one). Nothing on the sample path allocates.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "boxes/audio_pulse_chain.h"
#include "boxes/iq_receiver.h"
#include "boxes/iq_samples.h"

namespace quarne {

class PulseChainGraph {
 public:
  // From audio frames at `audio_rate_hz`.
  PulseChainGraph(double audio_rate_hz, const PulseChainSettings& chain);
  // From IQ samples through `receiver`, at most `most_iq` of them to a Process.
  PulseChainGraph(std::unique_ptr<IqToAudio> receiver, std::size_t most_iq, const PulseChainSettings& chain);

  double audio_rate_hz() const { return audio_rate_hz_; }
  // Every edge up to this audio time has been pushed.
  std::uint64_t settled_us() const { return chain_->settled_us(); }

  // The box is powered: every block as just built, audio time 0 at the next sample.
  void Restart();

  template <typename Sink>
  void Process(const float* audio, std::size_t count, Sink& sink) {
    chain_->Process(audio, count, [&sink](std::uint64_t edge_us) { sink.PushEdge(edge_us); });
    sink.Settle(chain_->settled_us());
  }
  // Only with a receiver; `count` at most the `most_iq` it was built for.
  template <typename Sink>
  void Process(const IqSample* iq, std::size_t count, Sink& sink) {
    Process(audio_.data(), receiver_->Process(iq, count, audio_.data()), sink);
  }

 private:
  PulseChainSettings settings_;
  std::unique_ptr<IqToAudio> receiver_;  // none from audio
  std::vector<float> audio_;             // the receiver's output, sized once
  double audio_rate_hz_;
  std::optional<AudioPulseChain> chain_;
};

}  // namespace quarne
