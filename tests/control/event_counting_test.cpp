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

// The pings begin off the whole seconds, so that their start times say the hundredths.
constexpr double PingsAt[] = {60.37, 75.81, 92.14, 130.55, 171.93};

// The calibration first (some 40 s), then pings, one 6-s echo and clicks.
std::vector<float> Night() {
  std::vector<float> sound = WhiteNoise(NightS, RateHz, NoiseRms, 41);
  for (const double at : PingsAt)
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

// The start column of each line of `kind`, in seconds after 10:10:00.
std::vector<double> StartsOf(const std::string& log, const std::string& kind) {
  std::vector<double> starts;
  for (std::size_t at = log.find("\r\n"); at != std::string::npos; at = log.find("\r\n", at + 2)) {
    const std::size_t end = log.find("\r\n", at + 2);
    const std::string line = log.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
    if (!line.ends_with("," + kind)) continue;
    // time,flux,dispersion,peak,threshold,start,duration,kind: the start's clock time.
    std::size_t field = 0;
    for (int comma = 0; comma < 5; ++comma) field = line.find(',', field) + 1;
    const int minute = std::stoi(line.substr(field + 14, 2));
    const double second = std::stod(line.substr(field + 17, 5));
    starts.push_back(60.0 * (minute - 10) + second);
  }
  return starts;
}

TEST(EventCounting, AHeadlessNightCountsEachEchoOnceAndSetsTheClicksAside) {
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
  EXPECT_EQ(run.CountStartingWith("set-aside 05012003 10 click"), LinesEndingWith(log, ",click")) << log;
  // Each ping's start to the hundredth, from the station's clock (the box's noise
  // crosses the level within a sample or two of the ping's rise).
  std::vector<double> starts = StartsOf(log, "echo");
  ASSERT_EQ(starts.size(), 6u) << log;
  starts.erase(starts.begin() + 3);  // the 6-s echo at 110 s
  for (std::size_t ping = 0; ping < starts.size(); ++ping) EXPECT_NEAR(starts[ping], PingsAt[ping], 0.03) << log;
}

}  // namespace
}  // namespace quarne::testing
