// A long loud echo saturates whole blocks and the station recalibrates on it; once
// the echo is gone the noise must come back to the reference level, and the faint
// echoes that follow must be counted again.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/audio_fixtures.h"

namespace quarne::testing {
namespace {

constexpr double RateHz = 8000;
constexpr double NoiseRms = 0.0003;  // about -70 dBFS: room for a very loud trail
constexpr double EchoStartS = 30.0, EchoSeconds = 24.0;
constexpr double FirstPingS = 75.0, PingEveryS = 3.0, LastPingS = 145.0;

// The carrier's beat note held for seconds and still growing, as an overdense trail
// gives it: from `first_db` to `last_db` above the noise.
void AddOverdenseTrail(std::vector<float>& sound, double start_s, double seconds, double first_db, double last_db) {
  const auto first = static_cast<std::size_t>(start_s * RateHz);
  const auto last = static_cast<std::size_t>((start_s + seconds) * RateHz);
  for (std::size_t i = first; i < last && i < sound.size(); ++i) {
    const double t_s = static_cast<double>(i) / RateHz;
    const double snr_db = first_db + (last_db - first_db) * (t_s - start_s) / seconds;
    sound[i] += static_cast<float>(PeakForSnr(snr_db, NoiseRms, RateHz) * std::sin(2.0 * std::numbers::pi * 1000.0 * t_s));
  }
}

// Noise, an overdense echo growing from 20 to 62 dB above it over 24 seconds, then
// short pings at 6 and 3 dB in turn.
std::string ReceiverNight() {
  std::vector<float> sound = WhiteNoise(150.0, RateHz, NoiseRms, 21);
  AddOverdenseTrail(sound, EchoStartS, EchoSeconds, 20.0, 62.0);
  bool stronger = true;
  for (double at_s = FirstPingS; at_s < LastPingS; at_s += PingEveryS, stronger = !stronger)
    AddBurst(sound, RateHz, {at_s, 0.4, PeakForSnr(stronger ? 6.0 : 3.0, NoiseRms, RateHz)});
  return WavBytes(sound, static_cast<std::uint32_t>(RateHz));
}

TEST(StrongEcho, TheNoiseComesBackToTheReferenceAndFaintEchoesAreCountedAgain) {
  Settings settings;
  settings.sampling_count = "     0";  // calibrates on the noise first
  settings.raw = "RAW";
  Station station(ConfigText(settings));
  station.Write("night.wav", ReceiverNight());
  const ScenarioRun run = station.Run("2003-01-05T10:10:00", "148 close\n", {"1=wav:" + (station / "night.wav").string()});
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const std::vector<double> means = BlockMeans(station.Read("05010310.RAW"));
  ASSERT_GT(means.size(), 30u);
  int saturated = 0;
  for (const double mean : means) saturated += mean >= 250.0;
  EXPECT_GE(saturated, 1) << "the echo filled a block";
  // The last blocks hold only noise and pings.
  for (std::size_t i = means.size() - 8; i < means.size(); ++i) {
    EXPECT_GT(means[i], 100.0) << "block " << i << " of " << means.size();
    EXPECT_LT(means[i], 160.0) << "block " << i << " of " << means.size();
  }
  // Of the 24 pings, each in its own block or two, the 6 dB ones at least are counted.
  const auto echo_lines = SplitCrLfLines(station.Read("05010310.NDX"));
  const std::string count = HourCount(station.Read("05012003.sta"), 10);
  EXPECT_GE(std::stoi(count), 12) << count << " echoes counted, " << echo_lines.size() << " indexed";
}

}  // namespace
}  // namespace quarne::testing
