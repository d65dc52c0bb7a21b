// A recorded night replayed through the whole program: `--com 1=wav:FILE` in the
// headless driver ends in day files whose hourly counts are the bursts in the sound.

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/audio_fixtures.h"

namespace quarne::testing {
namespace {

constexpr double WavRateHz = 8000;
constexpr double NoiseRms = 0.03;

struct HourOfBursts {
  int hour;
  double from_s, to_s;  // seconds of the file
};

TEST(AudioNight, AReplayedNightFillsTheDayFileWithTheBurstsOfEachHour) {
  // From 10:57:00: the calibration, then bursts until just before 11:00, none in the
  // first seconds of 11:00 (the block that ends after the hour still counts for 10),
  // then bursts until the end of the run at 11:04:50.
  constexpr double LengthS = 480.0, EndS = 470.0;
  const HourOfBursts hours[] = {{10, 60.0, 170.0}, {11, 190.0, 460.0}};
  std::vector<float> sound = WhiteNoise(LengthS, WavRateHz, NoiseRms, 71);
  std::mt19937 random(73);
  std::uniform_real_distribution<double> gap_s(8.0, 16.0), snr_db(6.0, 25.0), duration_s(0.2, 2.0);
  int bursts_in[24] = {};
  for (const HourOfBursts& hour : hours) {
    for (double start_s = hour.from_s; start_s + 2.0 < hour.to_s; start_s += gap_s(random)) {
      AddBurst(sound, WavRateHz, ToneBurst{start_s, duration_s(random), PeakForSnr(snr_db(random), NoiseRms, WavRateHz)});
      ++bursts_in[hour.hour];
    }
  }

  Settings settings;
  settings.sampling_count = "     0";  // calibrate
  Station station(ConfigText(settings), "");
  WriteBytes(station / "night.wav", WavBytes(sound, static_cast<std::uint32_t>(WavRateHz)));
  const ScenarioRun run = station.Run("2003-01-05T10:57:00", std::to_string(static_cast<int>(EndS)) + " close\n",
                                      {"1=" + std::string("wav:") + (station / "night.wav").string() + ",read-us=4"});
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const std::string day_file = station.Read("05012003.sta");
  for (const HourOfBursts& hour : hours) {
    const int injected = bursts_in[hour.hour];
    const std::string counted = HourCount(day_file, hour.hour);
    SCOPED_TRACE("hour " + std::to_string(hour.hour) + ": " + std::to_string(injected) + " bursts, " + counted +
                 " echoes counted");
    std::printf("[ audio   ] hour %d: %d bursts injected, %s echoes in the day file\n", hour.hour, injected,
                counted.c_str());
    ASSERT_FALSE(counted.empty() || counted == "?");
    // Every burst counts; a long one that spans two blocks may count in both.
    EXPECT_GE(std::stoi(counted), injected);
    EXPECT_LE(std::stoi(counted), injected + (injected + 3) / 4);
  }
  EXPECT_EQ(HourCount(day_file, 9), "?");
  EXPECT_EQ(HourCount(day_file, 12), "?");
}

}  // namespace
}  // namespace quarne::testing
