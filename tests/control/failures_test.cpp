// What goes wrong at a station: no interface, a saturated signal, a lost signal,
// and the files a first start needs.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <filesystem>

#include "control/lifecycle.h"
#include "control/station_scenario.h"
#include "control/station_state.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/png_writer.h"
#include "machine/readme_location.h"
#include "boxes/serial_backends.h"
#include "machine/serial_port.h"
#include "screen/main_screen.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

TEST(InterfaceError, ExplainsTheCausesThenTheWaitingKeyChoosesTheLanguage) {
  Station station("*\r\n");
  // The wait ends on "g", which stays pending for the language screen of the next run.
  const ScenarioRun run = station.Run(Morning,
                                      "0.5 key f\n1 key 1\n60 shot error.png\n61 key g\n62 shot port.png\n"
                                      "63 click 195 30\n",
                                      {"1=sim:signal=none"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot error(station / "error.png");
  EXPECT_TRUE(error.ShowsText(90, 110, "              ERREUR !  dans QUARNE V 5.1 DOS !", Red));
  EXPECT_TRUE(error.ShowsText(38, 130, "Soit il n'y à pas d'interface sur le port com choisi ?", Red));
  EXPECT_TRUE(error.ShowsText(38, 150, "Soit le signal BF est trop faible ?", Red));
  EXPECT_TRUE(error.ShowsText(38, 170, "Soit votre machine est trop rapide (+ de 300 Mhz) ?", Red));
  // Run from the build tree, the support line names the clone's README.
  const std::string readme =
      std::filesystem::path(QUARNE_TEST_SOURCE_DIR "/../README.md").lexically_normal().string();
  EXPECT_TRUE(error.ShowsText(38, 190, "Support " + PathWithin(readme, (640 - 38) / 8 - 8), Red));
  EXPECT_TRUE(error.ShowsText(38, 230, "           pressez la Touche 'ENTER'", Red));
  // The status line was cleared once the beep had sounded; Com is raised again.
  EXPECT_EQ(error.Count(110, 65, 608, 85, LightGrey), 499 * 21);
  EXPECT_TRUE(FaceRaised(error, ComFaceX));

  const Shot port(station / "port.png");
  EXPECT_TRUE(port.ShowsText(110, 75, "Select COM port ?", Black));
  EXPECT_TRUE(port.ShowsText(90, 150, "                Welcome in QUARNE V 5.1 DOS !", Red));
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
  // Powered by the calibration; after the restart no port is set, so none is written.
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3"}));
  EXPECT_GE(run.Count("pointer place 320 300"), 2) << "error screen and port screen";
}

// No calibration ends above about 61,000 reads: a larger stored count is a damaged
// file, and sampling with it would take longer than any stop can wait.
TEST(InterfaceError, ACountNoCalibrationCanGiveIsRefusedAsAFailedOne) {
  Station station(ConfigText(Settings{.sampling_count = "1E20"}));
  const ScenarioRun run =
      station.Run(Morning, "5 shot error.png\n6 close\n", {"1=" + station.Box("steady.bin", HalfEdgeBytes())});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot error(station / "error.png");
  EXPECT_TRUE(error.ShowsText(38, 130, "NO INTERFACE on your COM port ?", Red));
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n") << "the next start asks for the language and the port";
  EXPECT_TRUE(station.Has("05012003.sta")) << "the day stays the day it is";
}

TEST(StaleTemporaries, ARewriteCutShortLeavesNothingForTheNextStart) {
  Station station(ConfigText(Settings{}));
  station.Write("QNC.CFG.tmp", "COM1\r\n");
  station.Write("05012003.sta.tmp", "0;");
  station.Write("notes.tmp", "the observer's own");
  const ScenarioRun run = station.Run(Morning, "1 close\n", {"1=" + station.Box("steady.bin", HalfEdgeBytes())});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_FALSE(station.Has("QNC.CFG.tmp"));
  EXPECT_FALSE(station.Has("05012003.sta.tmp"));
  EXPECT_TRUE(station.Has("notes.tmp")) << "only the station's own temporaries";
}

// The same path called in process, to look at the files while the screen waits.
TEST(InterfaceError, EmptiesTheConfigurationWhileItWaits) {
  TempFolder folder(true);
  WriteFile(folder / "QNC.CFG", "*\r\n");
  WriteFile(folder / "sauve", "");
  WriteFile(folder / "silent.bin", SilentBytes());
  FreshHeadlessMachine(LocalTime(2003, 1, 5, 10, 30, 0));
  std::string error;
  auto box = MakeSerialBackend(1, "msr:" + (folder / "silent.bin").string(), error);
  ASSERT_TRUE(box) << error;
  InstallSerialBackend(1, std::move(box));
  FillScreenBlue();
  BuildMainScreen();
  QueueScriptForTest("0.5 key g\n1 key 1\n100 key Enter\n101 key f\n102 key Esc\n");

  StationState state;
  ASSERT_EQ(StartRun(state), LifecycleStep::RestartFromScratch);
  EXPECT_EQ(ReadFile(folder / "QNC.CFG"), "");
  EXPECT_EQ(state.settings.PortName, "*");
  EXPECT_EQ(state.settings.SamplingCount, 0.0);
  EXPECT_EQ(state.input.KeyCode, 33);
  EXPECT_TRUE(KeyPressed()) << "the key that ended the wait is still there";

  ASSERT_EQ(RestartFromScratch(state), LifecycleStep::StartRun);
  EXPECT_EQ(ReadFile(folder / "QNC.CFG"), "*\r\n");
  EXPECT_EQ(state.settings.PortBase, 0);
  // Enter is ignored by the language screen, "f" chooses French, Esc quits the port screen.
  ASSERT_EQ(StartRun(state), LifecycleStep::ShutDown);
  EXPECT_EQ(state.settings.Language, "FR");
  EXPECT_EQ(state.settings.PortName, " ");
  EXPECT_EQ(state.input.KeyCode, 27);
  ASSERT_TRUE(WritePalettePng((folder / "port.png").string(), SurfacePixels(), ScreenWidth, ScreenHeight));
  EXPECT_TRUE(Shot(folder / "port.png").ShowsText(90, 150, "              BIENVENUE dans QUARNE V 5.1 DOS !", Red));
  RemoveSerialBackends();
}

TEST(Saturation, RecalibratesOnTheSpotAndAcquiresAgain) {
  Settings settings;
  settings.sampling_count = "  1500";  // a sample of 300 edges, clamped to 255
  Station station(ConfigText(settings));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "6 shot after.png\n7 close\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Two acquisition entries, and no power-on of a full calibration between them.
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 3", "mcr 1016 0"}));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[1], "   645");
  const Shot after(station / "after.png");
  EXPECT_TRUE(after.ShowsText(325, 250, "Flux       : 129", Black));
  EXPECT_TRUE(FacePressed(after, StartFaceX));
}

TEST(Saturation, ARecalibrationThatFailsShowsTheInterfaceError) {
  Settings settings;
  settings.sampling_count = "   600";
  Station station(ConfigText(settings));
  // Every other read an edge: the search overshoots from 229 reads and gives up.
  const std::string box = station.Box("box.bin", HalfEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "5 shot error.png\n6 close\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot error(station / "error.png");
  EXPECT_TRUE(error.ShowsText(90, 110, "                ERROR !  in QUARNE V 5.1 DOS !", Red));
  EXPECT_TRUE(error.ShowsText(90, 230, "                  press 'ENTER' Key", Red));
  // The close ended the wait; the restart left the configuration as "*".
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
}

TEST(SignalLost, EveryAllZeroBlockWarnsAndBeepsAndAcquisitionGoesOn) {
  Station station(ConfigText(Settings{}));
  const std::string box = station.Box("box.bin", SilentBytes());
  const ScenarioRun run = station.Run(Morning, "3 shot lost.png\n3.5 key Esc\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  // Blocks of 76.5 ms, each followed by a 150 ms beep, from 1 s to 3.5 s.
  EXPECT_GE(run.Count("beep"), 8);
  EXPECT_LE(run.Count("beep"), 13);
  const Shot lost(station / "lost.png");
  EXPECT_TRUE(lost.ShowsText(325, 310, "Input signal lost !", LightRed));
  EXPECT_TRUE(lost.ShowsText(90, 120, "Input signal lost ! ", White));
  EXPECT_TRUE(lost.ShowsText(325, 250, "Flux       : 0", Black));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[1], "   200") << "no recalibration";
}

struct MissingFileCase {
  std::string name;
  bool config, sauve;
  std::string missing;
};
void PrintTo(const MissingFileCase& c, std::ostream* os) { *os << c.name; }

class MissingFile : public ::testing::TestWithParam<MissingFileCase> {};

TEST_P(MissingFile, EndsWithRunTimeErrorTwo) {
  const MissingFileCase& c = GetParam();
  Station station(c.config ? std::optional<std::string>("*\r\n") : std::nullopt,
                  c.sauve ? std::optional<std::string>("") : std::nullopt);
  const ScenarioRun run = station.Run(Morning, "1 key g\n2 key 1\n5 close\n", {"1=sim"});
  EXPECT_EQ(run.exit_status, 2);
  EXPECT_NE(run.err.find("Runtime error 2"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(c.missing), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(FirstStart, MissingFile,
                         ::testing::Values(MissingFileCase{"Configuration", false, true, "QNC.CFG"},
                                           MissingFileCase{"LastDayFile", true, false, "sauve"}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace quarne::testing
