// A night recorded as IQ replayed through the whole program: `--com 1=iq:FILE` in the
// headless driver ends in day files whose hourly counts are the bursts in the
// recording, heard through the receiver in software; what lies outside the band
// heard counts nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/iq_fixtures.h"

namespace quarne::testing {
namespace {

constexpr double IqRateHz = 16000;
constexpr double CentreHz = 143049000;  // tuned 1 kHz below a carrier at 143.050 MHz
constexpr double BeatHz = 1000;
constexpr double NoiseRms = 0.05;  // about 6 counts of a cu8 recording
// The run: from 10:57:00 to 11:04:50, across the change of hour.
constexpr double LengthS = 480.0, EndS = 470.0;
constexpr const char* Start = "2003-01-05T10:57:00";

// The peak of a burst whose power is `snr_db` above the noise heard in the band
// around the beat note (1000 Hz wide).
double PeakForSnr(double snr_db) { return NoiseRms * std::sqrt(1000.0 / IqRateHz) * std::pow(10.0, snr_db / 20.0); }

struct HourOfBursts {
  int hour;
  double from_s, to_s;  // seconds of the recording
};
// The calibration takes the first minute; the block that ends after 11:00 still
// counts for 10, so none start in the seconds around it.
constexpr HourOfBursts Hours[] = {{10, 60.0, 170.0}, {11, 190.0, 460.0}};

struct Night {
  std::vector<IqBurst> bursts;
  int bursts_in[24] = {};
};

// Meteor-like bursts on the carrier's beat note: 0.2 to 5 s, 6 to 25 dB, Doppler
// shifts of a few hertz either way; `offset_hz` puts them elsewhere.
Night Bursts(unsigned seed, double offset_hz) {
  Night night;
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> gap_s(9.0, 16.0), snr_db(6.0, 25.0), duration_s(0.2, 5.0),
      doppler_hz(-6.0, 6.0);
  for (const HourOfBursts& hour : Hours) {
    for (double start_s = hour.from_s; start_s + 5.0 < hour.to_s; start_s += gap_s(random)) {
      const double duration = std::min(duration_s(random), 5.0);
      night.bursts.push_back(IqBurst{start_s, duration, PeakForSnr(snr_db(random)), offset_hz, doppler_hz(random)});
      ++night.bursts_in[hour.hour];
      start_s += duration;
    }
  }
  return night;
}

IqScene SceneOf(const Night& night, unsigned seed) {
  IqScene scene(IqRateHz, NoiseRms, seed);
  for (const IqBurst& burst : night.bursts) scene.WithBurst(burst);
  return scene;
}

// Seconds of the run at which each echo was counted, from the trace's `echo` lines,
// and when the box was first powered (the recording's time 0).
struct Counted {
  std::vector<double> echo_at_s;
  double power_on_s = 0.0;
};
Counted CountedEchoes(const std::filesystem::path& trace) {
  Counted counted;
  std::istringstream lines(ReadFile(trace));
  bool powered = false;
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    double at_s = 0.0;
    std::string event;
    words >> at_s >> event;
    if (event == "echo") counted.echo_at_s.push_back(at_s);
    if (event == "mcr" && !powered && line.ends_with(" 3")) {
      counted.power_on_s = at_s;
      powered = true;
    }
  }
  return counted;
}

constexpr double BlockS = 4.0;  // a block is about 3.2 s

ScenarioRun Replay(const Station& station, const std::string& source) {
  return station.Run(Start, std::to_string(static_cast<int>(EndS)) + " close\n", {"1=iq:" + source + ",read-us=4"});
}

Station CalibratingStation() {
  Settings settings;
  settings.sampling_count = "     0";  // calibrate
  return Station(ConfigText(settings), "");
}

TEST(RadioNight, AReplayedIqNightFillsTheDayFileWithTheBurstsOfEachHour) {
  const Night night = Bursts(81, BeatHz);
  const Station station = CalibratingStation();
  IqScene scene = SceneOf(night, 83);
  WriteSigmfScene(station / "night", scene, LengthS, CentreHz, "cu8");
  const ScenarioRun run = Replay(station, (station / "night.sigmf-meta").string());
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::string day_file = station.Read("05012003.sta");
  for (const HourOfBursts& hour : Hours) {
    const int injected = night.bursts_in[hour.hour];
    const std::string counted = HourCount(day_file, hour.hour);
    SCOPED_TRACE("hour " + std::to_string(hour.hour) + ": " + std::to_string(injected) + " bursts, " + counted +
                 " echoes counted");
    std::printf("[ radio   ] hour %d: %d bursts injected, %s echoes in the day file\n", hour.hour, injected,
                counted.c_str());
    ASSERT_FALSE(counted.empty() || counted == "?");
    // A long burst may count in the two blocks it spans, or in none when it fills
    // most of one.
    EXPECT_NEAR(std::stoi(counted), injected, (injected + 1) / 3);
  }
  EXPECT_EQ(HourCount(day_file, 9), "?");
  EXPECT_EQ(HourCount(day_file, 12), "?");

  // Recall: the bursts with an echo counted while they were heard or in the block
  // after; precision: the echoes counted that fall so on a burst. A burst that fills
  // most of a block gives that block a low dispersion, as it would with any box: the
  // long ones are held to a lower recall than the short.
  const Counted counted = CountedEchoes(station / "trace.txt");
  auto heard_in = [&](const IqBurst& burst, double at_s) {
    const double from_s = counted.power_on_s + burst.start_s;
    return at_s >= from_s && at_s <= from_s + burst.duration_s + BlockS;
  };
  int short_bursts = 0, short_found = 0, long_found = 0, on_a_burst = 0;
  for (const IqBurst& burst : night.bursts) {
    const bool found = std::any_of(counted.echo_at_s.begin(), counted.echo_at_s.end(),
                                   [&](double at_s) { return heard_in(burst, at_s); });
    const bool is_short = burst.duration_s <= 2.0;
    short_bursts += is_short;
    (is_short ? short_found : long_found) += found;
  }
  for (const double at_s : counted.echo_at_s)
    on_a_burst += std::any_of(night.bursts.begin(), night.bursts.end(),
                              [&](const IqBurst& burst) { return heard_in(burst, at_s); });
  const auto long_bursts = static_cast<int>(night.bursts.size()) - short_bursts;
  const double short_recall = static_cast<double>(short_found) / short_bursts;
  const double long_recall = static_cast<double>(long_found) / long_bursts;
  const double precision = static_cast<double>(on_a_burst) / static_cast<double>(counted.echo_at_s.size());
  std::printf("[ radio   ] %zu bursts, %zu echoes counted: recall %.3f (%d of %d up to 2 s, %d of %d longer), "
              "precision %.3f\n",
              night.bursts.size(), counted.echo_at_s.size(),
              static_cast<double>(short_found + long_found) / static_cast<double>(night.bursts.size()), short_found,
              short_bursts, long_found, long_bursts, precision);
  std::fflush(stdout);  // before the next run forks
  EXPECT_GE(short_recall, 0.9);
  EXPECT_GE(long_recall, 0.6);
  EXPECT_GE(precision, 0.95);

  // The same night as a raw cu8 file counts the same, echo for echo.
  const Station raw_station = CalibratingStation();
  std::filesystem::copy_file(station / "night.sigmf-data", raw_station / "night.cu8");
  const ScenarioRun raw_run = Replay(raw_station, (raw_station / "night.cu8").string() + ",rate=16000,freq=143.049e6");
  ASSERT_EQ(raw_run.exit_status, 0) << raw_run.err;
  EXPECT_EQ(raw_station.Read("05012003.sta"), day_file);
}

// Strong bursts at the beat note's mirror below the frequency tuned, and above the
// band, count nothing: the receiver hears one sideband, and only the band.
TEST(RadioNight, StrongBurstsOutsideTheBandHeardCountNothing) {
  for (const double offset_hz : {-BeatHz, 2500.0, 5000.0}) {
    SCOPED_TRACE("bursts " + std::to_string(offset_hz) + " Hz from the frequency tuned");
    Night night = Bursts(91, offset_hz);
    for (IqBurst& burst : night.bursts) burst.peak = PeakForSnr(30.0);
    const Station station = CalibratingStation();
    IqScene scene = SceneOf(night, 93);
    WriteSigmfScene(station / "night", scene, LengthS, CentreHz, "cu8");
    const ScenarioRun run = Replay(station, (station / "night.sigmf-data").string());
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string day_file = station.Read("05012003.sta");
    EXPECT_EQ(HourCount(day_file, 10), "0");
    EXPECT_EQ(HourCount(day_file, 11), "0");
  }
}

}  // namespace
}  // namespace quarne::testing
