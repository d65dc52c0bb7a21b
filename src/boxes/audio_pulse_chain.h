#pragma once
// From audio samples to the rising CTS edges of the interface box: the envelope,
// divided by the noise floor, sets the pulse rate of the box's voltage-to-frequency
// converter (the simulated box's), so the floor gives the same rate whatever the
// sound card's level.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "boxes/audio_envelope.h"
#include "boxes/pulse_generator.h"

namespace quarne {

// Below this RMS (full scale 1, about -80 dBFS) the input counts as silent: the
// floor is held there, so silence gives almost no pulses.
constexpr double SilentFloorRms = 1e-4;
// The converter's top rate, as a multiple of the floor rate (a sample saturates at twice).
constexpr double PeakRateFactor = 4.0;

struct PulseChainSettings {
  AudioBand band;
  double floor_rate_hz = 0.0;  // the pulse rate at the noise floor
};

class AudioPulseChain {
 public:
  AudioPulseChain(double sample_rate_hz, const PulseChainSettings& settings);

  // Feeds mono samples (full scale +-1). Each closed envelope window emits the
  // edges of the span that follows it, as on_edge(edge_us), in audio time: the
  // microseconds since the first sample fed.
  template <typename OnEdge>
  void Process(const float* samples, std::size_t count, OnEdge&& on_edge) {
    for (std::size_t i = 0; i < count; ++i)
      if (envelope_.Add(samples[i])) CloseWindow(on_edge);
  }

  // Every edge up to this audio time has been emitted.
  std::uint64_t settled_us() const { return settled_us_; }

 private:
  template <typename OnEdge>
  void CloseWindow(OnEdge& on_edge) {
    const double envelope = envelope_.Value();
    floor_.Add(envelope);
    ++windows_closed_;
    const double span_start_us = WindowEndUs(windows_closed_);
    const double span_end_us = WindowEndUs(windows_closed_ + 1);
    generator_.Run(RateFor(envelope), span_start_us, span_end_us, [&](double edge_us) {
      on_edge(static_cast<std::uint64_t>(std::ceil(edge_us)));
    });
    settled_us_ = static_cast<std::uint64_t>(span_end_us);
  }

  double RateFor(double envelope) const;
  double WindowEndUs(std::uint64_t window_count) const {
    return static_cast<double>(window_count) * window_us_;
  }

  PulseChainSettings settings_;
  AudioEnvelope envelope_;
  NoiseFloorTracker floor_;
  double window_us_;
  PulseGenerator generator_;
  std::uint64_t windows_closed_ = 0;
  std::uint64_t settled_us_ = 0;
};

}  // namespace quarne
