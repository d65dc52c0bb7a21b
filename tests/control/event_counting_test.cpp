// The whole station, headless, counting by events on a short generated night: each
// echo once, however long, the clicks set aside, and the echo log saying which is which.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/audio_fixtures.h"

namespace quarne::testing {
namespace {

constexpr const char* Start = "2003-01-05T10:10:00";
constexpr double RateHz = 8000;
constexpr double NoiseRms = 0.03;
constexpr double NightS = 200.0;

// The calibration first (some 40 s), then pings, one 6-s echo and clicks.
std::vector<float> Night() {
  std::vector<float> sound = WhiteNoise(NightS, RateHz, NoiseRms, 41);
  for (const double at : {60.0, 75.0, 92.0, 130.0, 171.0})
    AddBurst(sound, RateHz, {at, 0.4, PeakForSnr(20.0, NoiseRms, RateHz), 1200.0});
  AddBurst(sound, RateHz, {110.0, 6.0, PeakForSnr(30.0, NoiseRms, RateHz), 900.0});
  for (const double at : {67.0, 101.0, 145.0, 160.0}) AddBurst(sound, RateHz, {at, 0.005, 0.9, 2000.0});
  return sound;
}

int LinesEndingWith(const std::string& log, const std::string& end) {
  int lines = 0;
  for (std::size_t at = log.find(end + "\r\n"); at != std::string::npos; at = log.find(end + "\r\n", at + 1)) ++lines;
  return lines;
}

// Known to fail: the fifth ping, after the 6-s echo, merges with a click into one run
// of 16 s taken for a click, and the echoes' start times come out on whole seconds.
TEST(EventCounting, DISABLED_AHeadlessNightCountsEachEchoOnceAndSetsTheClicksAside) {
  Settings settings;
  settings.sampling_count = "     0";
  Station station(ConfigText(settings));
  station.Write("night.wav", WavBytes(Night(), static_cast<std::uint32_t>(RateHz)));
  const std::vector<std::string> com = {"1=wav:" + (station / "night.wav").string()};
  const std::string script = std::to_string(static_cast<int>(NightS) - 5) + " close\n";
  const ScenarioRun run = station.Run(Start, script, com, {"--counting", "events", "--echo-log"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string log = station.Read("05012003.csv");
  EXPECT_TRUE(log.starts_with("time,flux,dispersion,peak,threshold,start,duration,kind\r\n")) << log;
  EXPECT_EQ(HourCount(station.Read("05012003.sta"), 10), "6") << log;
  EXPECT_EQ(LinesEndingWith(log, ",echo"), 6) << log;
  EXPECT_LE(LinesEndingWith(log, ",click"), 4) << log;
  EXPECT_EQ(run.CountStartingWith("echo "), 6) << log;
}

}  // namespace
}  // namespace quarne::testing
