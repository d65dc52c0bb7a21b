#pragma once
// The receiver's audio as the interface box hears it: band-passed to where the
// echoes are, its RMS taken over short windows and smoothed like a detector's RC,
// and a noise floor estimate that follows the sound card's level but not the echoes.

#include <array>
#include <cstdint>

namespace quarne {

struct AudioBand {
  double low_hz = 300.0;
  double high_hz = 3000.0;
};

// One second-order section (transposed direct form II).
class Biquad {
 public:
  static Biquad HighPass(double corner_hz, double sample_rate_hz, double q);
  static Biquad LowPass(double corner_hz, double sample_rate_hz, double q);

  double Filter(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }

 private:
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double z1_ = 0, z2_ = 0;
};

// The band edges that a sample rate can carry: the top kept below Nyquist.
AudioBand BandForSampleRate(AudioBand band, double sample_rate_hz);

constexpr double EnvelopeWindowMs = 5.0;
// The smoothing of successive window RMS values, as the RC after a box's detector.
constexpr double EnvelopeSmoothingMs = 25.0;

// Band-pass (a fourth-order high-pass, steep enough to keep mains hum and its first
// harmonics out, and a second-order low-pass), then one smoothed RMS value per
// window of EnvelopeWindowMs.
class AudioEnvelope {
 public:
  AudioEnvelope(double sample_rate_hz, AudioBand band);

  // True when this sample closed a window; Value() is then the new envelope.
  bool Add(float sample) {
    const double filtered = low_pass_.Filter(high_pass_2_.Filter(high_pass_1_.Filter(sample)));
    window_sum_of_squares_ += filtered * filtered;
    if (++window_fill_ < window_frames_) return false;
    CloseWindow();
    return true;
  }

  double Value() const { return smoothed_rms_; }
  std::uint32_t window_frames() const { return window_frames_; }

 private:
  void CloseWindow();

  Biquad high_pass_1_, high_pass_2_, low_pass_;
  std::uint32_t window_frames_;
  std::uint32_t window_fill_ = 0;
  double window_sum_of_squares_ = 0.0;
  double smoothing_gain_;
  double smoothed_rms_ = 0.0;
  bool first_window_ = true;
};

// The noise floor: the median of the mean envelopes of the last few segments of
// about a second. An echo of a few seconds spoils fewer than half of them, so it
// does not lift the floor; a change of the input level is followed within seconds.
class NoiseFloorTracker {
 public:
  static constexpr int SegmentCount = 9;

  explicit NoiseFloorTracker(std::uint32_t windows_per_segment);

  void Add(double envelope);
  // 0 before the first value.
  double Floor() const { return floor_; }

 private:
  void CloseSegment();

  std::uint32_t windows_per_segment_;
  std::uint32_t segment_fill_ = 0;
  double segment_sum_ = 0.0;
  std::array<double, SegmentCount> segment_means_{};
  int segments_kept_ = 0;
  int next_segment_ = 0;
  double floor_ = 0.0;
};

}  // namespace quarne
