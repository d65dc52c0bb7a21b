#include "boxes/audio_pulse_chain.h"

#include <algorithm>

namespace quarne {

namespace {
// The floor follows segments of about this length (a whole number of windows).
constexpr double FloorSegmentMs = 1000.0;
}  // namespace

AudioPulseChain::AudioPulseChain(double sample_rate_hz, const PulseChainSettings& settings)
    : settings_(settings),
      envelope_(sample_rate_hz, settings.band),
      floor_(static_cast<std::uint32_t>(std::max(
          1.0, std::round(FloorSegmentMs / (envelope_.window_frames() * 1000.0 / sample_rate_hz))))),
      window_us_(envelope_.window_frames() * 1e6 / sample_rate_hz),
      settled_us_(static_cast<std::uint64_t>(window_us_)) {}

double AudioPulseChain::RateFor(double envelope) const {
  const double floor = std::max(floor_.Floor(), SilentFloorRms);
  const double rate_hz = settings_.floor_rate_hz * envelope / floor;
  return std::min(rate_hz, PeakRateFactor * settings_.floor_rate_hz);
}

}  // namespace quarne
