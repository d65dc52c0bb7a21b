/*
 * Data runs one way: a night becomes a recording in a folder, a run of the program leaves a trace
 * there, the trace becomes times and calibrations, and these are matched to the night's events to
 * give tallies and at last a table. ScoreRun needs the full count first, taken by
 * FullSensitivityCount with the same source and options, or its deaf time means nothing. The
 * replays share fixed file names in the folder, so two must not use one folder at once.
 */
#include "support/corpus_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "support/iq_fixtures.h"
#include "support/test_support.h"

namespace quarne::testing {

namespace {

// COM1, a count of 0 (calibrate), threshold 10, no RAW file, English.
constexpr const char* CalibratingConfig = "COM1\r\n     0\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
constexpr const char* NightStart = "2003-01-05T22:05:00";
// A count this soon after an event's end is still its own: the detector's smoothing.
constexpr double EndSlackS = 0.3;

// The names here must stay in step with WriteNight: the WAV writer gets the whole file name, while
// the IQ writer gets the bare base and adds both SigMF extensions itself.
std::string SourceOption(CorpusSource source, const std::filesystem::path& base) {
  if (source == CorpusSource::Wav) return "1=wav:" + base.string() + ".wav";
  return "1=iq:" + base.string() + ".sigmf-meta";
}

void WriteNight(const CorpusNight& night, CorpusSource source, const std::filesystem::path& base) {
  if (source == CorpusSource::Wav)
    WriteNightWav(night, base.string() + ".wav");
  else
    WriteNightIq(night, base);
}

// Expects lines of a time, an event word and its details; a line that does not begin with a number
// and a word is passed over.
CorpusRun ReadTrace(const std::filesystem::path& trace) {
  CorpusRun run;
  std::istringstream lines(ReadFile(trace));
  bool powered = false;
  double power_on_s = 0.0, last_s = 0.0;
  std::vector<double> echoes_at_s;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    double at_s = 0.0;
    std::string event;
    if (!(words >> at_s >> event)) continue;
    last_s = at_s;
    // Only the first such line sets the zero, so later ones cannot shift it. With power-on at 0.5
    // s, an echo traced at 42.0 s is kept as 41.5 s, on the same clock as the truth's events.
    if (event == "mcr" && !powered && line.ends_with(" 3")) {
      power_on_s = at_s;
      powered = true;
    }
    const double since_s = at_s - power_on_s;
    if (event == "echo") run.counted_at_s.push_back(since_s);
    std::string what;
    if (event == "calibration" && words >> what) {
      // Start and end are equal and the count 0 until the "done" line fills them in, so a
      // calibration cut off by the end of the run keeps a count of 0.
      if (what == "start") run.calibrations.push_back({since_s, since_s, 0});
      if (what == "done" && !run.calibrations.empty()) {
        run.calibrations.back().end_s = since_s;
        words >> run.calibrations.back().count;
      }
    }
  }
  run.listened_s = last_s - power_on_s;
  return run;
}

// Tallies of nothing give 0 rather than a division by zero; the 100.0 comes first so that the
// integers are divided as doubles.
double Percent(int part, int whole) { return whole == 0 ? 0.0 : 100.0 * part / whole; }

std::string Cell(int part, int whole) {
  char text[48];
  std::snprintf(text, sizeof text, "%.0f %% (%d/%d)", Percent(part, whole), part, whole);
  return text;
}

}  // namespace

const char* CorpusSourceName(CorpusSource source) { return source == CorpusSource::Wav ? "WAV" : "IQ"; }

CorpusRun ReplayNight(const CorpusNight& night, CorpusSource source, const std::vector<std::string>& options,
                      const std::filesystem::path& folder) {
  const std::filesystem::path base = folder / ("night-" + night.plan.name);
  WriteNight(night, source, base);
  WriteFile(folder / "QNC.CFG", CalibratingConfig);
  WriteFile(folder / "sauve", "");
  // The recording's last seconds are left out: a replay's end is no part of the night.
  const int close_s = static_cast<int>(night.plan.length_s) - 2;
  WriteFile(folder / "script.txt", std::to_string(close_s) + " close\n");
  std::vector<std::string> args = {"--headless", "--start", NightStart, "--script", "script.txt",
                                   "--trace",    "trace.txt", "--com", SourceOption(source, base)};
  args.insert(args.end(), options.begin(), options.end());
  const ProgramRun program = RunQuarne(args, folder);
  CorpusRun run = ReadTrace(folder / "trace.txt");
  run.exit_status = program.exit_status;
  run.err = program.err;
  // Only the samples are deleted, once the program has ended: 1200 s take about 19 MB as WAV or 38
  // MB as IQ. The small metadata and the trace stay.
  std::filesystem::remove(source == CorpusSource::Wav ? std::filesystem::path(base.string() + ".wav")
                                                      : SigmfDataPath(base));
  return run;
}

// Forty seconds without events, of which the first calibration's count is taken. A result of 0
// means that none started or finished, and ScoreRun then finds no deaf time.
long FullSensitivityCount(const CorpusNight& night, CorpusSource source, const std::vector<std::string>& options,
                          const std::filesystem::path& folder) {
  const CorpusRun run = ReplayNight(QuietCopy(night, 40.0), source, options, folder);
  return run.calibrations.empty() ? 0 : run.calibrations.front().count;
}

// Adds raw tallies and seconds, never percentages; CorpusTable works out the rates from the sums,
// so longer nights weigh more.
CorpusScore& CorpusScore::operator+=(const CorpusScore& other) {
  for (std::size_t bin = 0; bin < std::size(PingSnrBins); ++bin) {
    pings[bin] += other.pings[bin];
    pings_heard[bin] += other.pings_heard[bin];
  }
  overdense += other.overdense;
  overdense_heard += other.overdense_heard;
  counts += other.counts;
  double_counts += other.double_counts;
  clicks += other.clicks;
  click_counts += other.click_counts;
  clicks_counted += other.clicks_counted;
  aircraft += other.aircraft;
  aircraft_counts += other.aircraft_counts;
  noise_counts += other.noise_counts;
  calibrations += other.calibrations;
  deaf_s += other.deaf_s;
  listened_s += other.listened_s;
  return *this;
}

CorpusScore ScoreRun(const CorpusNight& night, const CorpusRun& run, long full_count) {
  CorpusScore score;
  score.counts = static_cast<int>(run.counted_at_s.size());
  score.calibrations = static_cast<int>(run.calibrations.size());
  score.listened_s = run.listened_s;
  std::vector<int> counts_on(night.events.size(), 0);
  for (const double at_s : run.counted_at_s) {
    int owner = -1;
    for (std::size_t e = 0; e < night.events.size(); ++e) {
      const TruthEvent& event = night.events[e];
      // Events are in order of start and the search does not stop at a match, so the latest to
      // start wins. An event from 100.0 to 100.5 s owns counts from 100.0 to 104.8 s. Of echoes at
      // 1.05 to 3.55 s and 4.5 to 9.5 s, a count at 6 s goes to the second.
      if (event.start_s <= at_s && event.end_s + EndSlackS >= at_s - CountLatencyS) owner = static_cast<int>(e);
    }
    if (owner < 0)
      ++score.noise_counts;
    else
      ++counts_on[static_cast<std::size_t>(owner)];
  }
  // Only the event's start matters, both bounds included: an echo already sounding when a
  // calibration starts is still scored.
  auto begun_in_calibration = [&](const TruthEvent& event) {
    return std::any_of(run.calibrations.begin(), run.calibrations.end(), [&](const CorpusCalibration& c) {
      return event.start_s >= c.start_s && event.start_s <= c.end_s;
    });
  };
  for (std::size_t e = 0; e < night.events.size(); ++e) {
    const TruthEvent& event = night.events[e];
    const int n = counts_on[e];
    switch (event.kind) {
      case TruthKind::Click:
        ++score.clicks;
        score.click_counts += n;
        score.clicks_counted += n > 0;
        break;
      case TruthKind::Aircraft:
        ++score.aircraft;
        score.aircraft_counts += n;
        break;
      case TruthKind::Ping:
      case TruthKind::Overdense: {
        // Taken before the calibration test, so an echo begun during a calibration still adds its
        // repeats though it is left out of the recall. Three counts on one echo add 2; none adds
        // 0, not -1.
        score.double_counts += std::max(0, n - 1);
        if (begun_in_calibration(event)) break;
        if (event.kind == TruthKind::Overdense) {
          ++score.overdense;
          score.overdense_heard += n > 0;
          break;
        }
        // Exact equality of doubles holds because PlanNight copies the bin's value unchanged into
        // the event. A ping of another SNR yields the past-the-end index and enters no bin.
        const auto bin = static_cast<std::size_t>(
            std::find(std::begin(PingSnrBins), std::end(PingSnrBins), event.snr_db) - std::begin(PingSnrBins));
        if (bin < std::size(PingSnrBins)) {
          ++score.pings[bin];
          score.pings_heard[bin] += n > 0;
        }
        break;
      }
    }
  }
  for (std::size_t c = 0; c < run.calibrations.size(); ++c) {
    const CorpusCalibration& calibration = run.calibrations[c];
    // With a full count of 1000 the limit is 750: a calibration that settles on 700 at 40 s, the
    // next starting at 640 s, adds 600 s. The last one's deafness runs to the end of listening.
    if (calibration.count == 0 || calibration.count >= DeafCountFraction * static_cast<double>(full_count)) continue;
    const double until_s = c + 1 < run.calibrations.size() ? run.calibrations[c + 1].start_s : run.listened_s;
    score.deaf_s += std::max(0.0, until_s - calibration.end_s);
  }
  return score;
}

// Searches the help's standard output for the text as a plain substring.
bool ProgramTakes(const std::string& option) {
  TempFolder folder;
  const ProgramRun run = RunQuarne({"--help"}, folder.path());
  return run.out.find(option) != std::string::npos;
}

std::string CorpusTable(const std::vector<CorpusRow>& rows) {
  std::string table = "| rule, source |";
  for (const double snr : PingSnrBins) table += " " + std::to_string(static_cast<int>(snr)) + " dB |";
  table += " overdense | counts | double counts | clicks counted | aircraft counts | noise counts | deaf after calibrations |\n|---|";
  // The 7 is the number of columns after the SNR ones; the label's own separator is already in the
  // header. A new column must change the header, this number and the row's format together.
  for (std::size_t k = 0; k < std::size(PingSnrBins) + 7; ++k) table += "---|";
  table += "\n";
  for (const CorpusRow& row : rows) {
    const CorpusScore& s = row.score;
    table += "| " + row.label + " |";
    for (std::size_t bin = 0; bin < std::size(PingSnrBins); ++bin) table += " " + Cell(s.pings_heard[bin], s.pings[bin]) + " |";
    char rest[400];
    const double hours = s.listened_s / 3600.0;
    // The strings from Cell live until the end of this whole call, which keeps their c_str()
    // pointers valid. Double counts are shown as a share of all counts.
    std::snprintf(rest, sizeof rest, " %s | %d | %s | %d of %d (%d counts) | %d for %d | %d (%.1f an hour) | %.0f s |\n",
                  Cell(s.overdense_heard, s.overdense).c_str(), s.counts, Cell(s.double_counts, s.counts).c_str(),
                  s.clicks_counted, s.clicks, s.click_counts, s.aircraft_counts, s.aircraft, s.noise_counts,
                  hours > 0.0 ? s.noise_counts / hours : 0.0, s.deaf_s);
    table += rest;
  }
  return table;
}

}  // namespace quarne::testing
