#include "boxes/audio_envelope.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quarne {

namespace {
constexpr double ButterworthQ = std::numbers::sqrt2 / 2.0;
// The two sections of a fourth-order Butterworth filter.
const double FourthOrderQ1 = 1.0 / (2.0 * std::cos(std::numbers::pi / 8.0));
const double FourthOrderQ2 = 1.0 / (2.0 * std::cos(3.0 * std::numbers::pi / 8.0));
// The highest corner a sample rate can carry, as a share of the rate.
constexpr double HighestCornerShare = 0.45;
constexpr double LowestCornerHz = 20.0;
}  // namespace

Biquad Biquad::HighPass(double corner_hz, double sample_rate_hz, double q) {
  const double w0 = 2.0 * std::numbers::pi * corner_hz / sample_rate_hz;
  const double cos_w0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  Biquad section;
  section.b0_ = (1.0 + cos_w0) / 2.0 / a0;
  section.b1_ = -(1.0 + cos_w0) / a0;
  section.b2_ = section.b0_;
  section.a1_ = -2.0 * cos_w0 / a0;
  section.a2_ = (1.0 - alpha) / a0;
  return section;
}

Biquad Biquad::LowPass(double corner_hz, double sample_rate_hz, double q) {
  const double w0 = 2.0 * std::numbers::pi * corner_hz / sample_rate_hz;
  const double cos_w0 = std::cos(w0);
  const double alpha = std::sin(w0) / (2.0 * q);
  const double a0 = 1.0 + alpha;
  Biquad section;
  section.b0_ = (1.0 - cos_w0) / 2.0 / a0;
  section.b1_ = (1.0 - cos_w0) / a0;
  section.b2_ = section.b0_;
  section.a1_ = -2.0 * cos_w0 / a0;
  section.a2_ = (1.0 - alpha) / a0;
  return section;
}

AudioBand BandForSampleRate(AudioBand band, double sample_rate_hz) {
  const double highest_hz = HighestCornerShare * sample_rate_hz;
  band.high_hz = std::min(band.high_hz, highest_hz);
  band.low_hz = std::clamp(band.low_hz, LowestCornerHz, band.high_hz / 2.0);
  return band;
}

AudioEnvelope::AudioEnvelope(double sample_rate_hz, AudioBand band)
    : window_frames_(static_cast<std::uint32_t>(
          std::max(1.0, std::round(sample_rate_hz * EnvelopeWindowMs / 1000.0)))),
      smoothing_gain_(1.0 - std::exp(-EnvelopeWindowMs / EnvelopeSmoothingMs)) {
  band = BandForSampleRate(band, sample_rate_hz);
  high_pass_1_ = Biquad::HighPass(band.low_hz, sample_rate_hz, FourthOrderQ1);
  high_pass_2_ = Biquad::HighPass(band.low_hz, sample_rate_hz, FourthOrderQ2);
  low_pass_ = Biquad::LowPass(band.high_hz, sample_rate_hz, ButterworthQ);
}

void AudioEnvelope::CloseWindow() {
  const double rms = std::sqrt(window_sum_of_squares_ / window_frames_);
  window_sum_of_squares_ = 0.0;
  window_fill_ = 0;
  if (first_window_) {
    smoothed_rms_ = rms;
    first_window_ = false;
    return;
  }
  smoothed_rms_ += smoothing_gain_ * (rms - smoothed_rms_);
}

NoiseFloorTracker::NoiseFloorTracker(std::uint32_t windows_per_segment)
    : windows_per_segment_(std::max<std::uint32_t>(1, windows_per_segment)) {}

void NoiseFloorTracker::Add(double envelope) {
  segment_sum_ += envelope;
  ++segment_fill_;
  // Until the first segment is complete, its running mean is the best floor there is.
  if (segments_kept_ == 0) floor_ = segment_sum_ / segment_fill_;
  if (segment_fill_ == windows_per_segment_) CloseSegment();
}

void NoiseFloorTracker::CloseSegment() {
  segment_means_[static_cast<std::size_t>(next_segment_)] = segment_sum_ / segment_fill_;
  next_segment_ = (next_segment_ + 1) % SegmentCount;
  segments_kept_ = std::min(segments_kept_ + 1, SegmentCount);
  segment_sum_ = 0.0;
  segment_fill_ = 0;

  std::array<double, SegmentCount> sorted = segment_means_;
  const auto kept_end = sorted.begin() + segments_kept_;
  const auto middle = sorted.begin() + segments_kept_ / 2;
  std::nth_element(sorted.begin(), middle, kept_end);
  floor_ = *middle;
}

}  // namespace quarne
