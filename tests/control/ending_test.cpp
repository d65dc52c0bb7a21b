// The orderly end: which ends write the current hour, the exit screen, and that an
// end before any port was chosen writes to no port.

#include <gtest/gtest.h>

#include <ostream>

#include "control/station_scenario.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

struct EndCase {
  std::string name;
  std::string end;          // script events from 3 s
  bool echoes;              // every block an echo (an echo sets BurstLine to 2)
  std::string burst;        // configuration line 5
  bool hour_written;
};
void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class HourWrittenAtTheEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(HourWrittenAtTheEnd, FollowsHowTheProgramWasEnded) {
  const EndCase& c = GetParam();
  Settings settings;
  settings.burst = c.burst;
  Station station(ConfigText(settings));
  const std::string box = station.Box("box.bin", c.echoes ? EchoEveryBlockBytes() : HalfEdgeBytes());
  const ScenarioRun run = station.Run(Morning, c.end, {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string count = HourCount(station.Read("05012003.sta"), 10);
  if (!c.hour_written) {
    EXPECT_EQ(count, "?");
  } else if (c.echoes) {
    EXPECT_GE(std::stoi(count), 10);
  } else {
    EXPECT_EQ(count, "0");
  }
  EXPECT_EQ(run.Starting("mcr ").back(), "mcr 1016 0");
  EXPECT_TRUE(station.Has("RMOB0103.txt")) << "the report is rebuilt at every end";
  EXPECT_EQ(run.trace.back(), "exit 0");
}

INSTANTIATE_TEST_SUITE_P(
    Ends, HourWrittenAtTheEnd,
    ::testing::Values(EndCase{"QuitButton", "3 click 195 30\n", false, "0", true},
                      EndCase{"QuitButtonDuringPause", "3 click 355 30\n3.5 click 195 30\n", false, "0", true},
                      EndCase{"Esc", "3 key Esc\n", false, "0", false},
                      EndCase{"Minus", "3 key -\n", false, "0", false},
                      EndCase{"AltQ", "3 key Alt+Q\n", false, "1", false},
                      EndCase{"EscAfterAnEcho", "3 key Esc\n", true, "0", true},
                      EndCase{"EscWithBurstSettingTwo", "3 key Esc\n", false, "2", true},
                      EndCase{"Close", "3 close\n", false, "0", true},
                      EndCase{"CloseDuringPause", "3 click 355 30\n3.5 close\n", false, "0", true}),
    [](const auto& test) { return test.param.name; });

TEST(OrderlyEnd, ShowsTheExitScreen) {
  Station station(ConfigText(Settings{}));
  const std::string box = station.Box("box.bin", HalfEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "2 close\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("BY from QUARNE V 5.1 DOS !"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("README"), std::string::npos) << "the support address points to the README";
}

struct EarlyEndCase {
  std::string name;
  std::string script;
};
void PrintTo(const EarlyEndCase& c, std::ostream* os) { *os << c.name; }

class EndBeforeAnyPort : public ::testing::TestWithParam<EarlyEndCase> {};

TEST_P(EndBeforeAnyPort, WritesToNoPortAndClosesTheHourOnlyWhenAskedFromOutside) {
  Station station("*\r\n");
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, GetParam().script, {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.CountStartingWith("mcr "), 0);
  // The run start still started the day.
  const std::string day = station.Read("05012003.sta");
  ASSERT_EQ(SplitCrLfLines(day).size(), 24u);
  const bool from_outside = GetParam().script.find("close") != std::string::npos;
  EXPECT_EQ(HourCount(day, 10), from_outside ? "0" : "?");
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Screens, EndBeforeAnyPort,
    ::testing::Values(EarlyEndCase{"EscOnLanguageScreen", "1 key Esc\n"},
                      EarlyEndCase{"AltXOnLanguageScreen", "1 key Alt+X\n"},
                      EarlyEndCase{"AltQOnLanguageScreen", "1 key Alt+Q\n"},
                      EarlyEndCase{"QuitOnLanguageScreen", "1 click 195 30\n"},
                      EarlyEndCase{"QuitOnPortScreen", "1 key g\n2 click 195 30\n"},
                      EarlyEndCase{"EscOnPortScreen", "1 key g\n2 key Esc\n"},
                      EarlyEndCase{"CloseOnLanguageScreen", "1 close\n"},
                      EarlyEndCase{"CloseOnPortScreen", "1 key g\n2 close\n"}),
    [](const auto& test) { return test.param.name; });

TEST(OrderlyEnd, EscOnTheLanguageScreenWithAStoredPortCalibratesThenEndsBeforeAnySample) {
  Station station(CrLf({"COM1", "   100", "10", "NO FILE", "0", "0"}));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "1 key Esc\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 3", "mcr 1016 0"}));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[1], "   645") << "the calibration saved its count";
  EXPECT_EQ(HourCount(station.Read("05012003.sta"), 10), "?");
}

TEST(OrderlyEnd, CloseDuringCalibrationWritesTheHour) {
  Station station("*\r\n");
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  // The close comes during the calibration's power-on delay.
  const ScenarioRun run = station.Run(Morning, "0.5 key g\n1 key 1\n1.5 close\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 0"}));
  EXPECT_EQ(HourCount(station.Read("05012003.sta"), 10), "0");
}

}  // namespace
}  // namespace quarne::testing
