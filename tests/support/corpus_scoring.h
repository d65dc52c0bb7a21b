#pragma once
// Scoring a counting rule on the corpus: each night replayed through the whole program
// headless, with the options a rule is chosen by, and the counts of its trace held
// against the night's truth. Nothing here knows a rule: a count is a trace "echo"
// line, at the moment it was counted.

#include <filesystem>
#include <string>
#include <vector>

#include "support/corpus_nights.h"

namespace quarne::testing {

enum class CorpusSource { Wav, Iq };
const char* CorpusSourceName(CorpusSource source);

struct CorpusCalibration {
  double start_s = 0.0, end_s = 0.0;  // seconds from the power-on
  long count = 0;                      // the sampling count it settled on; 0 when it did not end
};

struct CorpusRun {
  int exit_status = -1;
  std::string err;
  std::vector<double> counted_at_s;  // seconds from the power-on of each echo counted
  std::vector<CorpusCalibration> calibrations;
  double listened_s = 0.0;  // from the power-on to the end of the run
};

// Writes the night for `source` in `folder` and replays it from 22:05 local time with
// a station that calibrates first, at threshold 10, with `options` after the others.
CorpusRun ReplayNight(const CorpusNight& night, CorpusSource source, const std::vector<std::string>& options,
                      const std::filesystem::path& folder);

// The sampling count a calibration settles on with nothing but the noise and the
// carrier of `night`: the station's full sensitivity for that source.
long FullSensitivityCount(const CorpusNight& night, CorpusSource source, const std::vector<std::string>& options,
                          const std::filesystem::path& folder);

// A count belongs to the event that was sounding in the seconds before it, a block
// or so (the latest to start, should two be); a count no event explains is noise's.
constexpr double CountLatencyS = 4.0;
// A sampling count below this part of the full one leaves the station deaf to the
// faint echoes: its noise sits far below the reference level.
constexpr double DeafCountFraction = 0.75;

struct CorpusScore {
  int pings[5] = {}, pings_heard[5] = {};  // by PingSnrBins, those begun outside a calibration
  int overdense = 0, overdense_heard = 0;
  int counts = 0;
  int double_counts = 0;  // counts past the first on one ping or overdense echo
  int clicks = 0, click_counts = 0, clicks_counted = 0;
  int aircraft = 0, aircraft_counts = 0;
  int noise_counts = 0;
  int calibrations = 0;
  double deaf_s = 0.0;  // after calibrations that settled far below the full count
  double listened_s = 0.0;

  CorpusScore& operator+=(const CorpusScore& other);
};

CorpusScore ScoreRun(const CorpusNight& night, const CorpusRun& run, long full_count);

// Whether the built program takes `option` (its --help names it).
bool ProgramTakes(const std::string& option);

struct CorpusRow {
  std::string label;  // the rule and the source
  CorpusScore score;
};
// A Markdown table of the rows: recall per SNR bin and for the overdense echoes,
// double counts, false counts by cause, deaf time after calibrations.
std::string CorpusTable(const std::vector<CorpusRow>& rows);

}  // namespace quarne::testing
