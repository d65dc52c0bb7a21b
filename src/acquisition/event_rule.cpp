#include "acquisition/event_rule.h"

#include <algorithm>
#include <cmath>

namespace quarne {

namespace {

// The figures, from what meteor echoes and their look-alikes do at VHF.
// A few seconds of noise: enough for a steady spread, short enough to follow the slow
// fading of a distant carrier.
constexpr double NoiseWindowS = 4.0;
// Before this much noise is learnt, nothing is decided.
constexpr double WarmUpS = 1.0;
// An overdense trail fades and comes back within a few hundred ms: such a gap does
// not end the echo; two meteors this close are rare even in a strong shower.
constexpr double GapS = 0.4;
// A long echo's fading lasts longer: a gap of up to a quarter of its length so far.
constexpr double LongestGapS = 1.5;
constexpr int GapFractionOfLength = 4;
// A click lasts a few ms: what the samples show of it is the box's own response, its
// envelope smoothed over some 25 ms, which falls from three quarters of the peak back
// into the noise within some 50 ms however strong the click, after holding the top of
// the range for a few samples at most. A forward-scattered underdense echo decays with
// a time constant of a few tenths of a second (rarely under 50 ms), so that one strong
// enough to stand far out of the noise stays out for several of them and falls slower:
// a stretch that strong, that short and falling that fast is a click, set apart from
// any echo it falls into.
constexpr double ClickFallS = 0.060;
constexpr double ClickLongestS = 0.160;
// The sound box's floor comes back within some seconds after a strong echo, tens of
// seconds after an aircraft's; meanwhile the level before it is held to, for no longer
// than a changed level takes to be one.
constexpr double RecoveryS = 60.0;
// Strong: its peak over the noise at least this many times the excess that stands out,
// so that its fall is its own and not the noise's.
constexpr int ClickStrength = 3;
// A meteor's trail forms in well under 0.1 s and an overdense one is at its strongest
// within a few tenths; an aircraft's reflection grows over seconds. Timed to three
// quarters of the peak, above where noise on a slow rise reaches early.
constexpr double RiseS = 1.0;
constexpr int RiseFraction = 3;
// Overdense echoes beyond 15 s are a few a month; an aircraft passage lasts tens of s.
constexpr double AircraftS = 15.0;
// No meteor holds the signal at the top of the range for a minute: the sampling count
// no longer suits the signal.
constexpr double StuckS = 60.0;
// The top of the range, where an echo saturates.
constexpr std::int16_t TopSample = 254;
// While an echo is on, and for samples well above the level, one sample in this many is
// learnt: an echo of seconds moves the median by nothing, a slow rise does not carry
// the level along with it, and a level that stays changed is followed within tens of s.
constexpr int LearnOneInWhileOn = 8;
// Above this many sigma, a sample is more likely the start of something than noise.
constexpr double HighSpreads = 2.0;
// The block rule's dispersion is half a short excursion above the block's mean, less
// half the distance from the mean down to the block's lowest sample, which for 255
// samples of noise is some 2.8 sigma: the same threshold means the same excursion here.
constexpr int ExcessPerThresholdStep = 2;
constexpr double LowestNoiseSpan = 2.8;
// The spread of noise whose samples are nearly all equal: half a pulse.
constexpr double SmallestSpread = 0.5;
// Sigma from the median absolute deviation, for Gaussian noise.
constexpr double SigmaPerMad = 1.4826;
// The level is worked out again after this many samples learnt.
constexpr int LevelEvery = 16;

int SamplesIn(double seconds, double period_s, int most) {
  return std::clamp(static_cast<int>(std::lround(seconds / period_s)), 1, most);
}

}  // namespace

EventRule::Spans EventRule::SpansFor(double period_s) {
  constexpr int Most = 1 << 30;
  Spans spans;
  spans.noise_window = SamplesIn(NoiseWindowS, period_s, NoiseCapacity);
  spans.warm_up = std::min(SamplesIn(WarmUpS, period_s, Most), spans.noise_window);
  spans.gap = SamplesIn(GapS, period_s, Most);
  spans.longest_gap = SamplesIn(LongestGapS, period_s, Most);
  spans.rise = SamplesIn(RiseS, period_s, Most);
  spans.aircraft = SamplesIn(AircraftS, period_s, Most);
  spans.click_fall = SamplesIn(ClickFallS, period_s, Most);
  spans.click_longest = SamplesIn(ClickLongestS, period_s, Most);
  spans.recovery = SamplesIn(RecoveryS, period_s, Most);
  spans.stuck = SamplesIn(StuckS, period_s, Most);
  return spans;
}

EventRule::EventRule(double sample_period_s) : period_s_(sample_period_s), spans_(SpansFor(sample_period_s)) {}

void EventRule::Restart() {
  const std::int64_t fed = fed_;
  *this = EventRule(period_s_);
  fed_ = fed;
}

void EventRule::SetSamplePeriod(double sample_period_s) {
  if (!(sample_period_s > 0.0)) return;
  period_s_ = sample_period_s;
  spans_ = SpansFor(sample_period_s);
  while (ring_fill_ > spans_.noise_window) {
    ForgetOldest();
  }
}

void EventRule::Feed(std::span<const std::int16_t> samples, std::int16_t threshold, EventFindings& findings) {
  if (threshold != threshold_ && level_known_) {
    threshold_ = threshold;
    WorkOutLevel(threshold);
  }
  for (const std::int16_t s : samples) Step(std::clamp<std::int16_t>(s, 0, 255), threshold, findings);
}

void EventRule::ForgetOldest() {
  const int oldest = (ring_next_ - ring_fill_ + NoiseCapacity) % NoiseCapacity;
  const std::int16_t s = ring_[static_cast<std::size_t>(oldest)];
  --histogram_[static_cast<std::size_t>(s)];
  below_median_ -= s < median_ ? 1 : 0;
  --ring_fill_;
}

void EventRule::Learn(std::int16_t s) {
  if (ring_fill_ == spans_.noise_window) {
    ForgetOldest();
  }
  ring_[static_cast<std::size_t>(ring_next_)] = s;
  ring_next_ = (ring_next_ + 1) % NoiseCapacity;
  ++ring_fill_;
  ++histogram_[static_cast<std::size_t>(s)];
  below_median_ += s < median_ ? 1 : 0;
  ++since_level_;
}

void EventRule::WorkOutLevel(std::int16_t threshold) {
  since_level_ = 0;
  threshold_ = threshold;
  const int half = (ring_fill_ + 1) / 2;
  // The lowest value with half the samples at or below it, moved to from the last one.
  int below = below_median_, median = median_;
  while (median > 0 && below >= half) below -= histogram_[static_cast<std::size_t>(--median)];
  while (median < 255 && below + histogram_[static_cast<std::size_t>(median)] < half) {
    below += histogram_[static_cast<std::size_t>(median)];
    ++median;
  }
  below_median_ = below;
  // The median absolute deviation: the distance within which half the samples lie.
  int within = histogram_[static_cast<std::size_t>(median)];
  int deviation = 0;
  while (within < half && deviation < 255) {
    ++deviation;
    if (median - deviation >= 0) within += histogram_[static_cast<std::size_t>(median - deviation)];
    if (median + deviation <= 255) within += histogram_[static_cast<std::size_t>(median + deviation)];
  }
  median_ = median;
  past_medians_[static_cast<std::size_t>(past_next_)] = static_cast<std::int16_t>(median);
  past_next_ = (past_next_ + 1) % PastMedians;
  past_fill_ = std::min(past_fill_ + 1, PastMedians);
  spread_ = std::max(SmallestSpread, SigmaPerMad * deviation);
  // The sound box's floor, lifted by an echo that fills its band, leaves the samples far
  // below the noise for seconds after it, then climbs back: that climb is no echo.
  const bool down = 2 * (level_before_echo_ - median) > onset_excess_;
  fell_since_echo_ = fell_since_echo_ || down;
  if (fed_ >= recovering_until_ || (fell_since_echo_ && !down)) recovering_until_ = -1;
  reference_ = recovering_until_ >= 0 && fell_since_echo_ ? std::max(median, level_before_echo_) : median;
  standing_level_ =
      reference_ + ExcessPerThresholdStep * threshold + static_cast<int>(std::ceil(LowestNoiseSpan * spread_));
  level_known_ = true;
}

void EventRule::Step(std::int16_t s, std::int16_t threshold, EventFindings& findings) {
  const std::int64_t n = fed_++;
  if (!level_known_) {
    Learn(s);
    if (ring_fill_ >= spans_.warm_up) WorkOutLevel(threshold);
    return;
  }
  if (s < TopSample) {
    top_since_ = -1;
  } else if (top_since_ < 0) {
    top_since_ = n;
  } else if (n - top_since_ + 1 >= spans_.stuck) {
    // No echo: the level has changed for good, and the count must be found again.
    if (findings.echo_count < findings.echoes.size())
      findings.echoes[findings.echo_count++] = {on_ ? first_ : top_since_, n, s, EchoKind::Level};
    findings.recalibration_wanted = true;
    Restart();
    return;
  }
  const bool stands = s > standing_level_;
  if (on_) {
    if (const std::int64_t into = n - first_; into < RiseCapacity) rise_[static_cast<std::size_t>(into)] = s;
    if (stands) {
      if (!in_stretch_) {
        in_stretch_ = true;
        stretch_first_ = stretch_top_last_ = n;
        stretch_peak_ = s;
        last_before_stretch_ = last_;
        peak_before_stretch_ = peak_;
      }
      last_ = n;
      peak_ = std::max(peak_, s);
      gap_sum_ = 0;
    } else {
      if (in_stretch_) EndStretch(findings, n);
      gap_sum_ += s;
    }
    if (on_ && in_stretch_) {
      stretch_peak_ = std::max(stretch_peak_, s);
      if (4 * (s - baseline_) >= 3 * (stretch_peak_ - baseline_)) stretch_top_last_ = n;
    }
  } else if (stands) {
    on_ = true;
    first_ = last_ = n;
    peak_ = s;
    baseline_ = median_;
    onset_excess_ = standing_level_ - median_;
    // The level some seconds back: one that has been climbing meanwhile is an
    // aircraft's reflection growing, not a meteor's sudden trail; one only back where
    // it was before the last echo has not climbed.
    const int oldest = past_fill_ < PastMedians ? 0 : past_next_;
    const int before = std::max<int>(past_medians_[static_cast<std::size_t>(oldest)],
                                     n < recovered_by_ ? level_before_echo_ : 0);
    climbing_ = past_fill_ > 0 && 2 * (median_ - before) > onset_excess_;
    gap_sum_ = 0;
    rise_[0] = s;
    in_stretch_ = true;
    stretch_first_ = stretch_top_last_ = n;
    stretch_peak_ = s;
  }
  // Samples above the noise's own spread, and those of an echo, are learnt one in several.
  const bool high = on_ || s - reference_ > HighSpreads * spread_;
  if (!high || ++skipped_ >= LearnOneInWhileOn) {
    if (high) skipped_ = 0;
    Learn(s);
    if (since_level_ >= LevelEvery) WorkOutLevel(threshold);
  }
  if (!on_) return;
  const std::int64_t length = last_ - first_ + 1;
  const std::int64_t allowed_gap =
      std::clamp<std::int64_t>(length / GapFractionOfLength, spans_.gap, spans_.longest_gap);
  if (n - last_ >= allowed_gap) Close(findings, n - last_);
}

EchoKind EventRule::KindOfClosedEcho(std::int64_t gap) const {
  const std::int64_t length = last_ - first_ + 1;
  const int seen = static_cast<int>(std::min<std::int64_t>(length, RiseCapacity));
  const int most = baseline_ + (RiseFraction * (peak_ - baseline_) + RiseFraction) / (RiseFraction + 1);
  int first_most = seen;
  for (int i = 0; i < seen; ++i) {
    const std::int16_t s = rise_[static_cast<std::size_t>(i)];
    if (s >= most) first_most = std::min(first_most, i);
  }
  if (climbing_ || first_most > spans_.rise) return EchoKind::Aircraft;
  // The level did not come back after it: the samples since sit, on average, where they
  // stood out when it began, and no longer stand out only because the noise followed
  // them. An echo's tail falls below that within the gap.
  if (length > spans_.rise && gap_sum_ / gap - baseline_ >= onset_excess_) return EchoKind::Level;
  if (length > spans_.aircraft) return EchoKind::Aircraft;
  return EchoKind::Echo;
}

void EventRule::EndStretch(EventFindings& findings, std::int64_t n) {
  in_stretch_ = false;
  const bool strong = stretch_peak_ - baseline_ >= ClickStrength * (standing_level_ - reference_);
  const bool click = strong && n - stretch_top_last_ <= spans_.click_fall && n - stretch_first_ <= spans_.click_longest;
  if (!click) return;
  // The receiver's filters let a click begin a little before its peak: an echo that
  // began only just before the click is the click's.
  if (stretch_first_ - first_ <= spans_.click_fall) {
    if (findings.echo_count < findings.echoes.size())
      findings.echoes[findings.echo_count++] = {first_, n - 1, stretch_peak_, EchoKind::Click};
    on_ = false;
    return;
  }
  // Within an echo: the click is counted apart, and the echo goes on as it was.
  if (findings.echo_count < findings.echoes.size())
    findings.echoes[findings.echo_count++] = {stretch_first_, n - 1, stretch_peak_, EchoKind::Click};
  last_ = last_before_stretch_;
  peak_ = peak_before_stretch_;
}

void EventRule::Close(EventFindings& findings, std::int64_t gap) {
  const EchoKind kind = KindOfClosedEcho(gap);
  if (findings.echo_count < findings.echoes.size()) findings.echoes[findings.echo_count++] = {first_, last_, peak_, kind};
  on_ = false;
  if (peak_ >= TopSample || last_ - first_ > spans_.rise) {
    level_before_echo_ = baseline_;
    recovering_until_ = recovered_by_ = fed_ + spans_.recovery;
    fell_since_echo_ = false;
  }
  // The noise learnt afresh at the level it moved to; a run at the top goes on.
  if (kind == EchoKind::Level) {
    const std::int64_t top_since = top_since_;
    Restart();
    top_since_ = top_since;
  }
}

}  // namespace quarne
