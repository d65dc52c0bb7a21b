#include "control/event_counting.h"

#include "acquisition/block_rule.h"
#include "acquisition/event_rule.h"
#include "machine/backend.h"

namespace quarne {

namespace {

// The time a block of samples takes, divided among its samples, is believed only
// within these bounds (a block end after a pause or a stall says nothing of it).
constexpr double ShortestSamplePeriodS = 0.001;
constexpr double LongestSamplePeriodS = 0.1;

struct EventCounting {
  CountingRule rule = CountingRule::Blocks;
  EventRule events;
  bool timed = false;  // `last_block_end_us` is the end of the block before this one
  std::uint64_t last_block_end_us = 0;
};

EventCounting& Counting() {
  static EventCounting counting;
  return counting;
}

// The station's own clock, virtual or real, which a step of the wall clock leaves alone:
// the reads of a sample take their time on it, in a replay as on the air.
void MeasureSamplePeriod(EventCounting& counting, std::size_t samples) {
  const std::uint64_t now = Backend().NowMicroseconds();
  if (counting.timed && samples > 0) {
    const double period = 1e-6 * static_cast<double>(now - counting.last_block_end_us) / static_cast<double>(samples);
    if (period >= ShortestSamplePeriodS && period <= LongestSamplePeriodS) counting.events.SetSamplePeriod(period);
  }
  counting.timed = true;
  counting.last_block_end_us = now;
}

}  // namespace

void SetCountingRule(CountingRule rule) { Counting().rule = rule; }
CountingRule ChosenCountingRule() { return Counting().rule; }

void RestartEventCounting() {
  EventCounting& counting = Counting();
  counting.events.Restart();
  counting.timed = false;
}

BlockResult DecideBlockByEvents(std::span<const std::int16_t> block, std::int16_t threshold) {
  EventCounting& counting = Counting();
  BlockResult result = DecideBlock(block, threshold);
  const std::int64_t block_first = counting.events.SamplesFed();
  EventFindings findings;
  counting.events.Feed(block, threshold, findings);
  MeasureSamplePeriod(counting, block.size());
  result.echo_count = findings.echo_count;
  for (std::size_t i = 0; i < findings.echo_count; ++i) {
    const EventEcho& echo = findings.echoes[i];
    result.echoes[i] = {static_cast<std::int32_t>(echo.first - block_first),
                        static_cast<std::int32_t>(echo.last + 1 - block_first), echo.peak, echo.kind};
  }
  result.recalibration_wanted = findings.recalibration_wanted;
  result.after_strong_echo = counting.events.AfterStrongEcho();
  result.sample_period_s = counting.events.SamplePeriod();
  return result;
}

}  // namespace quarne
