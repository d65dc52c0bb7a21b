// The event rule on runs of samples made to the shape of what a station hears: each
// echo counted once, however long; clicks, aircraft and a lasting change of level set
// aside; the noise alone quiet.

#include "acquisition/event_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace quarne {
namespace {

constexpr double Period = NominalSamplePeriodS;
constexpr int Noise = 127;

std::size_t At(double seconds) { return static_cast<std::size_t>(std::lround(seconds / Period)); }

// Noise around the reference level, as the pulse count of a calibrated box spreads.
std::vector<std::int16_t> NoiseFor(double seconds, unsigned seed, double sigma = 4.0) {
  std::mt19937 random(seed);
  std::normal_distribution<double> gauss(Noise, sigma);
  std::vector<std::int16_t> samples(At(seconds));
  for (auto& s : samples) s = static_cast<std::int16_t>(std::clamp(std::lround(gauss(random)), 0L, 255L));
  return samples;
}

// `excess(t)` added from `start_s` for `length_s`, clamped to the sample range.
void Add(std::vector<std::int16_t>& samples, double start_s, double length_s,
         const std::function<double(double)>& excess) {
  for (std::size_t i = At(start_s); i < std::min(samples.size(), At(start_s + length_s)); ++i) {
    const double t = static_cast<double>(i) * Period - start_s;
    samples[i] = static_cast<std::int16_t>(std::clamp(std::lround(samples[i] + excess(t)), 0L, 255L));
  }
}

// An underdense ping: an instant rise, then an exponential decay.
std::function<double(double)> Ping(double peak, double decay_s) {
  return [=](double t) { return peak * std::exp(-t / decay_s); };
}
std::function<double(double)> Flat(double level) {
  return [=](double) { return level; };
}
// A click of a few ms as the sound box shows it: the top of the range for a few samples,
// then the box's own smoothing, halving the excess at every sample.
std::function<double(double)> BoxClick(int samples_at_top) {
  return [=](double t) {
    const double after = t / Period - samples_at_top;
    return after < 0 ? 255.0 : 130.0 * std::pow(0.5, after + 1.0);
  };
}
constexpr double BoxClickS = 12 * Period;

struct SampleRun {
  std::string name;
  double seconds;
  std::function<void(std::vector<std::int16_t>&)> shape;
  int threshold = 10;
  int echoes = 0, clicks = 0, aircraft = 0;
  bool recalibration = false;
};

struct Found {
  int echoes = 0, clicks = 0, aircraft = 0, levels = 0;
  bool recalibration = false;
  std::vector<EventEcho> all;
};

// Fed a block of 255 at a time, as the loop does.
Found Decide(const std::vector<std::int16_t>& samples, int threshold) {
  EventRule rule;
  Found found;
  for (std::size_t start = 0; start < samples.size(); start += 255) {
    EventFindings findings;
    const std::size_t end = std::min(samples.size(), start + 255);
    rule.Feed(std::span(samples).subspan(start, end - start), static_cast<std::int16_t>(threshold), findings);
    for (std::size_t i = 0; i < findings.echo_count; ++i) {
      const EventEcho& echo = findings.echoes[i];
      found.all.push_back(echo);
      found.echoes += echo.kind == EchoKind::Echo;
      found.clicks += echo.kind == EchoKind::Click;
      found.aircraft += echo.kind == EchoKind::Aircraft;
      found.levels += echo.kind == EchoKind::Level;
    }
    found.recalibration = found.recalibration || findings.recalibration_wanted;
  }
  return found;
}

std::string Described(const Found& found) {
  std::string text;
  for (const EventEcho& echo : found.all)
    text += "[" + std::to_string(static_cast<double>(echo.first) * Period) + " s, " +
            std::to_string(static_cast<double>(echo.last - echo.first + 1) * Period) + " s, peak " +
            std::to_string(echo.peak) + ", kind " + std::to_string(static_cast<int>(echo.kind)) + "] ";
  return text;
}

TEST(EventRule, CountsEachEchoOnceAndSetsAsideWhatIsNoMeteor) {
  const std::vector<SampleRun> runs{
      {"a ping", 20, [](auto& s) { Add(s, 10.0, 0.5, Ping(80, 0.1)); }, 10, 1},
      {"a ping across a block's end", 20, [](auto& s) { Add(s, 255 * Period * 3 - 0.1, 0.5, Ping(80, 0.1)); }, 10, 1},
      {"a ping with a gap of 200 ms",
       20,
       [](auto& s) {
         Add(s, 10.0, 0.3, Flat(60));
         Add(s, 10.5, 0.3, Flat(60));
       },
       10, 1},
      {"two pings 2 s apart", 20,
       [](auto& s) {
         Add(s, 8.0, 0.5, Ping(80, 0.1));
         Add(s, 10.0, 0.5, Ping(80, 0.1));
       },
       10, 2},
      {"a weak ping above the threshold", 20, [](auto& s) { Add(s, 10.0, 0.5, Ping(45, 0.2)); }, 10, 1},
      {"the same ping below a higher threshold", 20, [](auto& s) { Add(s, 10.0, 0.5, Ping(45, 0.2)); }, 25, 0},
      {"a 5-s saturating echo", 30, [](auto& s) { Add(s, 10.0, 5.0, Flat(255)); }, 10, 1},
      {"an overdense echo that fades and returns", 30,
       [](auto& s) {
         Add(s, 10.0, 6.0, [](double t) { return 90 * (0.6 + 0.4 * std::cos(t * 8.0)) * std::exp(-t / 4.0); });
       },
       10, 1},
      {"a 10-ms click", 20,
       [](auto& s) {
         Add(s, 10.0, Period, Flat(120));
         Add(s, 10.0 + Period, Period, Flat(30));
       },
       10, 0, 1},
      {"a click as the sound box shows it", 20, [](auto& s) { Add(s, 10.0, BoxClickS, BoxClick(4)); }, 10, 0, 1},
      // A click is set apart from the echo it falls into: it neither ends it nor adds
      // to it, and the echo's gap is bridged as if it were not there.
      {"a click between two halves of an echo", 20,
       [](auto& s) {
         Add(s, 10.0, 0.3, Flat(60));
         Add(s, 10.4, BoxClickS, BoxClick(3));
         Add(s, 10.6, 0.3, Flat(60));
       },
       10, 1, 1},
      {"a click just after a ping, a ping just after a click", 20,
       [](auto& s) {
         Add(s, 8.0, 0.5, Ping(80, 0.1));
         Add(s, 8.45, BoxClickS, BoxClick(5));
         Add(s, 12.0, BoxClickS, BoxClick(2));
         Add(s, 12.2, 0.5, Ping(80, 0.1));
       },
       10, 2, 2},
      {"a slow 30-s rise and fall", 60,
       [](auto& s) { Add(s, 10.0, 30.0, [](double t) { return 70 * std::sin(t / 30.0 * 3.14159); }); }, 10, 0, 0, 1},
      {"noise only, ten minutes", 600, [](auto&) {}, 10},
  };
  for (const SampleRun& run : runs) {
    std::vector<std::int16_t> samples = NoiseFor(run.seconds, 17);
    run.shape(samples);
    const Found found = Decide(samples, run.threshold);
    EXPECT_EQ(found.echoes, run.echoes) << run.name << ": " << Described(found);
    EXPECT_EQ(found.clicks, run.clicks) << run.name << ": " << Described(found);
    EXPECT_EQ(found.aircraft, run.aircraft) << run.name << ": " << Described(found);
    EXPECT_EQ(found.recalibration, run.recalibration) << run.name;
  }
}

TEST(EventRule, ALevelAtTheTopForTwoMinutesAsksForARecalibrationOnlyAfterAMinute) {
  std::vector<std::int16_t> samples = NoiseFor(150, 23);
  Add(samples, 10.0, 120.0, Flat(255));
  EventRule rule;
  double asked_at = -1.0;
  for (std::size_t start = 0; start < samples.size() && asked_at < 0; start += 255) {
    EventFindings findings;
    rule.Feed(std::span(samples).subspan(start, std::min<std::size_t>(255, samples.size() - start)), 10, findings);
    for (std::size_t i = 0; i < findings.echo_count; ++i) EXPECT_NE(findings.echoes[i].kind, EchoKind::Echo);
    if (findings.recalibration_wanted) asked_at = static_cast<double>(start + 255) * Period;
  }
  EXPECT_GT(asked_at, 10.0 + 60.0);
  EXPECT_LT(asked_at, 10.0 + 60.0 + 4.0);
}

TEST(EventRule, ALevelThatRisesForGoodIsFollowedAndCountsNoEcho) {
  std::vector<std::int16_t> samples = NoiseFor(240, 29);
  Add(samples, 20.0, 220.0, Flat(50));
  Add(samples, 200.0, 0.5, Ping(70, 0.1));  // heard over the new level
  const Found found = Decide(samples, 10);
  EXPECT_EQ(found.echoes, 1) << Described(found);
  EXPECT_EQ(found.levels, 1) << Described(found);
  EXPECT_FALSE(found.recalibration);
  EXPECT_NEAR(found.all.back().first * Period, 200.0, 0.05) << Described(found);
}

// The sound box's floor, lifted by an echo that filled its band, leaves the samples far
// below the noise for seconds, then climbs back in steps: that climb is no echo, and
// the rule says meanwhile that the level is low because of the echo.
TEST(EventRule, TheClimbBackFromTheHoleAfterASaturatingEchoIsNoEcho) {
  std::vector<std::int16_t> samples = NoiseFor(60, 37);
  Add(samples, 10.0, 5.0, Flat(255));
  Add(samples, 15.0, 8.0, Flat(-118));
  Add(samples, 23.0, 1.0, Flat(-80));
  Add(samples, 24.0, 1.0, Flat(-40));
  Add(samples, 40.0, 0.5, Ping(70, 0.1));  // heard once the level is back
  EventRule rule;
  Found found;
  bool low_after_echo = false;
  for (std::size_t start = 0; start < samples.size(); start += 255) {
    EventFindings findings;
    rule.Feed(std::span(samples).subspan(start, std::min<std::size_t>(255, samples.size() - start)), 10, findings);
    const double end_s = static_cast<double>(start + 255) * Period;
    if (end_s > 17.0 && end_s < 22.0) low_after_echo = low_after_echo || rule.AfterStrongEcho();
    if (end_s > 35.0) {
      EXPECT_FALSE(rule.AfterStrongEcho()) << end_s;
    }
    for (std::size_t i = 0; i < findings.echo_count; ++i) {
      found.all.push_back(findings.echoes[i]);
      found.echoes += findings.echoes[i].kind == EchoKind::Echo;
    }
  }
  EXPECT_TRUE(low_after_echo);
  ASSERT_EQ(found.echoes, 2) << Described(found);
  EXPECT_EQ(found.all.size(), 2u) << Described(found);
  EXPECT_NEAR(found.all.back().first * Period, 40.0, 0.05) << Described(found);
}

TEST(EventRule, AnEchoKeepsTheNoiseLevelItIsMeasuredAgainst) {
  std::vector<std::int16_t> samples = NoiseFor(20, 31);
  Add(samples, 5.0, 8.0, Flat(100));
  EventRule rule;
  EventFindings findings;
  rule.Feed(std::span(samples).first(At(12.0)), 10, findings);
  EXPECT_TRUE(rule.EchoOn());
  EXPECT_NEAR(rule.NoiseMedian(), Noise, 2);
}

}  // namespace
}  // namespace quarne
