// The corpus scored: generated nights with their truth replayed through the whole
// program, headless, for every counting rule the program has.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/corpus_nights.h"
#include "support/corpus_scoring.h"
#include "support/test_support.h"

namespace quarne::testing {
namespace {

struct CorpusNightCase {
  NightPlan plan;
  CorpusSource source;
  int block_rule_counts;  // what today's block rule counts on it, echo for echo
  bool held_out = false;  // not looked at while the event rule's figures were chosen
};

// Three nights of an ordinary sky, two heard through the sound box and one through
// the radio, and one whose first calibration takes in two strong overdense echoes;
// then two more of other seeds, held out.
const std::vector<CorpusNightCase>& Nights() {
  static const std::vector<CorpusNightCase> nights = {
      {{"A", 101, 1200.0, false}, CorpusSource::Wav, 106},
      {{"B", 202, 1200.0, false}, CorpusSource::Wav, 102},
      {{"C", 303, 1200.0, false}, CorpusSource::Iq, 87},
      {{"M", 505, 1200.0, true}, CorpusSource::Wav, 115},
      {{"D", 707, 1200.0, false}, CorpusSource::Wav, -1, true},
      {{"E", 909, 1200.0, false}, CorpusSource::Iq, -1, true},
  };
  return nights;
}

// The event rule's targets, on a night or on all of them.
void ExpectEventTargets(const CorpusScore& s) {
  EXPECT_GE(s.pings_heard[0] * 100, s.pings[0] * 80) << "pings of 3 dB";
  for (std::size_t bin = 1; bin < std::size(PingSnrBins); ++bin)
    EXPECT_GE(s.pings_heard[bin] * 100, s.pings[bin] * 95) << "pings of " << PingSnrBins[bin] << " dB";
  EXPECT_GE(s.overdense_heard * 100, s.overdense * 90) << "overdense echoes";
  EXPECT_LE(s.double_counts * 100, s.counts * 2) << "double counts";
  EXPECT_LE(s.clicks_counted * 9, std::max(s.clicks, 9)) << "clicks counted";
  EXPECT_LE(s.aircraft_counts, s.aircraft) << "counts on aircraft";
  EXPECT_LE(s.noise_counts * 3600.0, std::max(s.listened_s, 3600.0)) << "counts of noise alone";
}

struct CountingRule {
  std::string name;
  std::vector<std::string> options;
};

// The block rule as the program runs by default, and every rule --counting offers.
std::vector<CountingRule> Rules() {
  std::vector<CountingRule> rules = {{"blocks", {}}};
  if (ProgramTakes("--counting")) {
    rules.push_back({"blocks (--counting blocks)", {"--counting", "blocks"}});
    rules.push_back({"events", {"--counting", "events"}});
  }
  return rules;
}

struct ScoredNight {
  CorpusRun run;
  CorpusScore score;
};

ScoredNight Score(const CorpusNightCase& c, const CountingRule& rule) {
  const CorpusNight night = PlanNight(c.plan);
  TempFolder folder;
  const long full = FullSensitivityCount(night, c.source, rule.options, folder.path());
  ScoredNight scored{ReplayNight(night, c.source, rule.options, folder.path()), {}};
  scored.score = ScoreRun(night, scored.run, full);
  return scored;
}

// Every rule on every night: the table, and for the block rule what must not change.
TEST(Corpus, ScoresEachCountingRuleOnEveryNight) {
  std::vector<CorpusRow> rows;
  std::vector<std::vector<double>> default_counts;  // by night, the block rule's as it runs by default
  for (const CountingRule& rule : Rules()) {
    CorpusScore total;
    for (std::size_t n = 0; n < Nights().size(); ++n) {
      const CorpusNightCase& c = Nights()[n];
      SCOPED_TRACE(rule.name + ", night " + c.plan.name);
      const ScoredNight scored = Score(c, rule);
      ASSERT_EQ(scored.run.exit_status, 0) << scored.run.err;
      const CorpusScore& score = scored.score;
      rows.push_back({rule.name + ", night " + c.plan.name + " " + CorpusSourceName(c.source) +
                          (c.held_out ? " (held out)" : ""),
                      score});
      total += score;
      if (rule.name.rfind("events", 0) == 0) {
        // No recalibration but the one a misled first calibration calls for: a saturating
        // echo leaves no block of deafness behind it.
        EXPECT_EQ(score.calibrations, c.plan.echoes_in_first_calibration ? 2 : 1);
        EXPECT_LE(score.deaf_s, 60.0);
        continue;
      }
      if (c.block_rule_counts >= 0) {
        EXPECT_EQ(score.counts, c.block_rule_counts);
      }
      // Chosen by name, the block rule counts at the same moments as by default.
      if (rule.options.empty())
        default_counts.push_back(scored.run.counted_at_s);
      else
        EXPECT_EQ(scored.run.counted_at_s, default_counts[n]);
      // A calibration misled by echoes is mended within a minute, wherever it falls.
      EXPECT_LE(score.deaf_s, 60.0);
    }
    rows.push_back({rule.name + ", all nights", total});
    if (rule.name.rfind("events", 0) == 0) {
      SCOPED_TRACE(rule.name + ", all nights");
      ExpectEventTargets(total);
    }
  }
  std::printf("%s", CorpusTable(rows).c_str());
  std::fflush(stdout);
}

// Two strong overdense echoes while the first calibration nears its band make it settle
// on a quarter of the full count: the noise then sits far below the reference, and
// the faint pings go unheard. The station must see it and calibrate again, at once.
TEST(Corpus, AFirstCalibrationMisledByEchoesIsCorrectedWithinAMinute) {
  const CorpusNight night = PlanNight({"M", 505, 300.0, true});
  TempFolder folder;
  const long full = FullSensitivityCount(night, CorpusSource::Wav, {}, folder.path());
  const CorpusRun run = ReplayNight(night, CorpusSource::Wav, {}, folder.path());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_FALSE(run.calibrations.empty());
  const CorpusCalibration& first = run.calibrations.front();
  ASSERT_LT(first.count, DeafCountFraction * static_cast<double>(full))
      << "the night no longer misleads the first calibration: full count " << full;
  const auto mended = std::find_if(run.calibrations.begin() + 1, run.calibrations.end(), [&](const CorpusCalibration& c) {
    return c.count >= DeafCountFraction * static_cast<double>(full);
  });
  ASSERT_NE(mended, run.calibrations.end()) << "the station stayed at " << first.count << " of " << full;
  EXPECT_LE(mended->end_s - first.end_s, 60.0);
  const CorpusScore score = ScoreRun(night, run, full);
  EXPECT_LE(score.deaf_s, 60.0);
  std::printf("misled first calibration: %ld of %ld, full sensitivity again %.1f s after it (at %ld); deaf %.0f s\n",
              first.count, full, mended->end_s - first.end_s, mended->count, score.deaf_s);
  std::fflush(stdout);
  // Once mended, the pings of 3 and 6 dB are heard as on any night.
  EXPECT_GE(score.pings_heard[0] + score.pings_heard[1], (score.pings[0] + score.pings[1]) * 2 / 3)
      << score.pings_heard[0] << "/" << score.pings[0] << " at 3 dB, " << score.pings_heard[1] << "/" << score.pings[1]
      << " at 6 dB";
}

}  // namespace
}  // namespace quarne::testing
