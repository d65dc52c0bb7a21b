#pragma once
// The event rule: each run of samples that stands out of the noise by more than the
// threshold is one echo, counted once however many blocks it spans, and told apart
// from a click (too brief for a meteor), an aircraft (too slow a rise, or too long)
// and a lasting change of level. Fed sample by sample; pure: it draws or writes
// nothing, and never allocates once made.
//
// The noise level is the median of the last few seconds of samples, its spread their
// median absolute deviation, both read from a histogram of the sample values. While
// an echo is on, only one sample in several goes into it, so that an echo does not
// lift the level it is measured against, and a level that changes for good is still
// followed within tens of seconds. After a strong echo, while the level is down in the
// hole the sound box's floor leaves, the level before the echo is held to.
//
// A click is judged stretch by stretch, on its own samples: it ends the echo it began,
// and is taken out of one it falls into, which neither ends nor grows by it.

#include <array>
#include <cstdint>
#include <span>

#include "station/block_result.h"

namespace quarne {

// What a sample took at the noise floor of a box calibrated to the reference level
// (127 pulses at 10 kHz), until the time a block took is measured.
constexpr double NominalSamplePeriodS = 0.0127;

// An echo closed: its first and last standing samples (counted from the rule's
// start), its highest sample, and what it was.
struct EventEcho {
  std::int64_t first = 0;
  std::int64_t last = 0;
  std::int16_t peak = 0;
  EchoKind kind = EchoKind::Echo;
};

// What one run of samples gave.
struct EventFindings {
  std::array<EventEcho, MostEchoesPerBlock> echoes{};
  std::size_t echo_count = 0;
  bool recalibration_wanted = false;  // the samples sat at the top of the range for a minute
};

class EventRule {
 public:
  explicit EventRule(double sample_period_s = NominalSamplePeriodS);

  // The noise and any echo forgotten (a new calibration): the next samples learn the
  // level afresh.
  void Restart();
  // The figures follow the time a sample takes; an echo under way keeps its samples.
  void SetSamplePeriod(double sample_period_s);
  double SamplePeriod() const { return period_s_; }

  // `samples` one by one against `threshold` (the user's 0..25, in the block rule's
  // units: half the excess over the noise); the echoes that closed among them added
  // to `findings`.
  void Feed(std::span<const std::int16_t> samples, std::int16_t threshold, EventFindings& findings);

  // Samples fed since the start (the number the next one gets).
  std::int64_t SamplesFed() const { return fed_; }
  bool EchoOn() const { return on_; }
  // The level is down after a strong echo, as the sound box's floor comes back.
  bool AfterStrongEcho() const { return recovering_until_ >= 0 && fell_since_echo_; }
  // The noise level and its spread (sigma), as last worked out.
  int NoiseMedian() const { return median_; }
  double NoiseSpread() const { return spread_; }

 private:
  void Step(std::int16_t s, std::int16_t threshold, EventFindings& findings);
  void Learn(std::int16_t s);
  void ForgetOldest();
  void WorkOutLevel(std::int16_t threshold);
  // `gap`: the samples since its last standing one.
  void Close(EventFindings& findings, std::int64_t gap);
  // The stretch of standing samples under way ended before sample `n`: a click is set
  // apart, closing the echo it began or leaving the one it fell into as it was.
  void EndStretch(EventFindings& findings, std::int64_t n);
  EchoKind KindOfClosedEcho(std::int64_t gap) const;

  // The figures in samples, from the period.
  struct Spans {
    int noise_window = 0, warm_up = 0, gap = 0, longest_gap = 0, rise = 0, aircraft = 0,
        stuck = 0, click_fall = 0, click_longest = 0, recovery = 0;
  };
  static Spans SpansFor(double period_s);

  static constexpr int NoiseCapacity = 1024;
  static constexpr int RiseCapacity = 512;
  // The levels worked out over the last few seconds (one every 16 samples learnt).
  static constexpr int PastMedians = 24;

  double period_s_;
  Spans spans_;

  // The noise: the last noise_window samples learnt, and their histogram.
  std::array<std::int16_t, NoiseCapacity> ring_{};
  std::array<std::uint16_t, 256> histogram_{};
  int ring_next_ = 0, ring_fill_ = 0;
  int since_level_ = 0;      // samples learnt since the level was last worked out
  int median_ = 0;
  int below_median_ = 0;     // samples learnt below median_
  double spread_ = 0.0;
  int standing_level_ = 255;  // a sample above it stands out
  // The level the noise is held to: its median, or the level before the last echo
  // while the box comes back from the hole a strong echo leaves behind it.
  int reference_ = 0;
  int level_before_echo_ = 0;
  std::int64_t recovering_until_ = -1;  // the sample the hold on that level ends at
  std::int64_t recovered_by_ = -1;      // when that level stops mattering
  bool fell_since_echo_ = false;        // the level has fallen below it since
  std::int16_t threshold_ = -1;
  bool level_known_ = false;
  std::array<std::int16_t, PastMedians> past_medians_{};
  int past_next_ = 0, past_fill_ = 0;

  std::int64_t fed_ = 0;

  // The echo under way.
  bool on_ = false;
  std::int64_t first_ = 0, last_ = 0;
  std::int16_t peak_ = 0;
  int baseline_ = 0;          // the noise level when it began
  int onset_excess_ = 0;      // how far above it a sample stood out then
  bool climbing_ = false;     // the level had been climbing before it
  std::int64_t gap_sum_ = 0;  // the samples since its last standing one, added
  std::array<std::int16_t, RiseCapacity> rise_{};  // its first samples, for its shape
  // The stretch of standing samples in a row under way within it, and the echo as it
  // was before that stretch.
  bool in_stretch_ = false;
  std::int64_t stretch_first_ = 0, stretch_top_last_ = 0;
  std::int16_t stretch_peak_ = 0;
  std::int64_t last_before_stretch_ = 0;
  std::int16_t peak_before_stretch_ = 0;

  int skipped_ = 0;              // high samples not learnt since the last one learnt
  std::int64_t top_since_ = -1;  // the first of the samples at the top of the range in a row
};

}  // namespace quarne
