// A replayed recording that comes to its end falls silent: the station hears the
// signal go, and counts no echo for it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/audio_fixtures.h"
#include "support/iq_fixtures.h"

namespace quarne::testing {
namespace {

constexpr const char* Start = "2003-01-05T10:10:00";
constexpr double RecordingS = 100.0;  // the calibration, then about 15 blocks of noise
constexpr int RunS = 140;             // and a dozen blocks of silence after its end

std::string Described(const Station& station) {
  std::string text = "block means:";
  for (const double mean : BlockMeans(station.Read("05010310.RAW"))) text += " " + std::to_string(static_cast<int>(mean));
  text += "\nindex:\n" + station.Read("05010310.NDX");
  const std::string raw = station.Read("05010310.RAW");
  for (std::size_t start = 0; start + 255 <= raw.size(); start += 255) {
    if (static_cast<unsigned char>(raw[start + 254]) != 0 || static_cast<unsigned char>(raw[start]) == 0) continue;
    text += "last heard block:";
    for (std::size_t i = start; i < start + 255; ++i) text += " " + std::to_string(static_cast<unsigned char>(raw[i]));
  }
  return text;
}

Station RecordingStation() {
  Settings settings;
  settings.sampling_count = "     0";  // calibrates on the recording's noise
  settings.raw = "RAW";
  return Station(ConfigText(settings));
}

void ExpectNoEchoAndTheSignalLost(const Station& station, const ScenarioRun& run) {
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<double> means = BlockMeans(station.Read("05010310.RAW"));
  ASSERT_GT(means.size(), 20u) << Described(station);
  EXPECT_GT(means.front(), 100.0) << "noise at the reference level first\n" << Described(station);
  EXPECT_EQ(means.back(), 0.0) << "silence after the end\n" << Described(station);
  EXPECT_EQ(HourCount(station.Read("05012003.sta"), 10), "0") << Described(station);
  EXPECT_EQ(run.CountStartingWith("echo "), 0);
}

// The block rule by default, and the event rule.
class ReplayEnd : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ReplayEnd, TheEndOfAWavRecordingIsNoEcho) {
  Station station = RecordingStation();
  station.Write("night.wav", WavBytes(WhiteNoise(RecordingS, 8000, 0.03, 5), 8000));
  const ScenarioRun run = station.Run(Start, std::to_string(RunS) + " close\n",
                                      {"1=wav:" + (station / "night.wav").string()}, GetParam());
  ExpectNoEchoAndTheSignalLost(station, run);
}

TEST_P(ReplayEnd, TheEndOfAnIqRecordingIsNoEcho) {
  Station station = RecordingStation();
  IqScene scene(16000, 0.05, 9);
  WriteSigmfScene(station / "night", scene, RecordingS, 143049000, "cu8");
  const ScenarioRun run = station.Run(Start, std::to_string(RunS) + " close\n",
                                      {"1=iq:" + (station / "night.sigmf-meta").string() + ",read-us=4"}, GetParam());
  ExpectNoEchoAndTheSignalLost(station, run);
}

INSTANTIATE_TEST_SUITE_P(Rules, ReplayEnd,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"--counting", "events"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& rule) {
                           return rule.param.empty() ? "Blocks" : "Events";
                         });

}  // namespace
}  // namespace quarne::testing
