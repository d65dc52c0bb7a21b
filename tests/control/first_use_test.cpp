// From a first-use configuration to acquisition, and the run starts that skip the
// language screen, the port screen or the calibration.

#include <gtest/gtest.h>

#include <ostream>

#include "control/station_scenario.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

struct FirstUseCase {
  std::string name;
  std::string choose_language;  // script line at 1 s
  std::string choose_port;      // script line at 2 s
  std::string language;         // what line 7 becomes
};
void PrintTo(const FirstUseCase& c, std::ostream* os) { *os << c.name; }

class FirstUse : public ::testing::TestWithParam<FirstUseCase> {};

TEST_P(FirstUse, AsksLanguageThenPortThenCalibratesAndAcquires) {
  const FirstUseCase& c = GetParam();
  Station station("*\r\n");
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning,
                                      "0.5 shot language.png\n"
                                      "1 " + c.choose_language + "\n"
                                      "1.5 shot port.png\n"
                                      "2 " + c.choose_port + "\n"
                                      "9 shot acquiring.png\n"
                                      "10 click 195 30\n",
                                      {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const Shot language(station / "language.png");
  EXPECT_TRUE(language.ShowsText(50, 150, "Choisissez votre Langue ?              Choice your Language ?", Black));
  EXPECT_TRUE(language.ShowsText(50, 300, "où cliquez sur le drapeau                or Click on Flag", Black));
  // The French bands overpaint the shared columns; the British cross is red.
  EXPECT_EQ(language.At(124, 220), Blue);
  EXPECT_EQ(language.At(125, 220), White);
  EXPECT_EQ(language.At(149, 220), White);
  EXPECT_EQ(language.At(150, 220), Red);
  EXPECT_EQ(language.At(175, 220), Red);
  EXPECT_EQ(language.At(176, 220), Cyan);
  EXPECT_EQ(language.At(437, 205), Red);
  EXPECT_EQ(language.At(460, 220), Red);
  EXPECT_EQ(language.At(420, 203), Blue);

  const Shot port(station / "port.png");
  if (c.language == "FR") {
    EXPECT_TRUE(port.ShowsText(110, 75, "Sélection du Port COM ?", Black));
    EXPECT_TRUE(port.ShowsText(90, 150, "              BIENVENUE dans QUARNE V 5.1 DOS !", Red));
    EXPECT_TRUE(port.ShowsText(300, 200, "QUARNE ", Red));
    EXPECT_TRUE(port.ShowsText(38, 200, "QUARNE ", Red));
  } else {
    EXPECT_TRUE(port.ShowsText(110, 75, "Select COM port ?", Black));
    EXPECT_TRUE(port.ShowsText(90, 150, "                Welcome in QUARNE V 5.1 DOS !", Red));
    EXPECT_TRUE(port.ShowsText(90, 210, "                  or press 'QUIT' button", Red));
  }
  EXPECT_TRUE(FacePressed(port, ComFaceX));
  EXPECT_TRUE(port.ShowsText(236, 256, "Com", White));
  EXPECT_TRUE(port.ShowsText(236, 256, "   1", Red));

  const Shot acquiring(station / "acquiring.png");
  EXPECT_TRUE(acquiring.ShowsText(325, 250, "Flux       : 129", Black));
  EXPECT_TRUE(FacePressed(acquiring, StartFaceX));
  EXPECT_TRUE(FaceRaised(acquiring, StopFaceX));
  EXPECT_TRUE(FaceRaised(acquiring, ComFaceX));

  // Calibration and acquisition each power the box; Quit switches it off.
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 3", "mcr 1016 0"}));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{"COM1", "   645", "10", "NO FILE", "0", "0", c.language}));
  EXPECT_NE(run.out.find("BY from QUARNE V 5.1 DOS !"), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    ByKeyOrByPointer, FirstUse,
    ::testing::Values(FirstUseCase{"KeysGAnd1", "key g", "key 1", "GB"},
                      FirstUseCase{"FlagAndPortButton", "click 137 220", "click 250 260", "FR"},
                      FirstUseCase{"BritishFlagAndAltN", "click 437 220", "key Alt+N", "GB"}),
    [](const auto& test) { return test.param.name; });

TEST(RunStart, CompleteConfigurationGoesStraightIntoAcquisition) {
  Settings settings;
  settings.sampling_count = "   645";
  settings.language = "FR";
  Station station(ConfigText(settings));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  // Acquisition starts after the 1 s power-on delay; its first block lasts 190 ms.
  const ScenarioRun run = station.Run(Morning, "1.1 shot entry.png\n3 shot later.png\n4 key Esc\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Count("beep"), 0) << "no port screen";
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 0"})) << "no calibration";

  const Shot entry(station / "entry.png");
  EXPECT_TRUE(entry.ShowsText(70, 120, "Acquisition en cours...", White));
  EXPECT_TRUE(entry.ShowsText(34, 75, "ETAT  :", Black));
  EXPECT_TRUE(entry.ShowsText(506, 280, "Seuil", Black));
  EXPECT_TRUE(entry.ShowsText(325, 330, "Echo(s) détecté(s): 0", Black));
  EXPECT_TRUE(entry.ShowsText(518, 295, "10", Blue));
  const Shot later(station / "later.png");
  EXPECT_EQ(later.Count(70, 120, 70 + 8 * 23, 127, White), 0) << "the first block end cleared the text";
  EXPECT_TRUE(later.ShowsText(325, 250, "Flux       : 129", Black));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{"COM1", "   645", "10", "NO FILE", "0", "0", "FR"}));
}

TEST(RunStart, LanguageScreenBeforeAStoredPortLeavesTheReadoutPanelsWhole) {
  // Six lines: no language yet, but a port and a count that need no calibration.
  Station station(CrLf({"COM1", "   645", "10", "NO FILE", "0", "0"}));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "0.5 key f\n4 shot acquiring.png\n5 key Esc\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot acquiring(station / "acquiring.png");
  EXPECT_EQ(acquiring.At(400, 300), LightGrey) << "readout panel";
  EXPECT_EQ(acquiring.At(330, 295), White) << "RAW box";
  EXPECT_EQ(acquiring.At(555, 280), White) << "threshold gauge column";
  EXPECT_EQ(acquiring.At(319, 239), White) << "readout panel frame";
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")).back(), "FR");
}

class PortNameNotExact : public ::testing::TestWithParam<std::string> {};

TEST_P(PortNameNotExact, AsksForThePort) {
  Settings settings;
  settings.port = GetParam();
  Station station(ConfigText(settings));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run =
      station.Run(Morning, "0.5 shot port.png\n1 key 2\n6 click 195 30\n", {"1=" + box, "2=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot port(station / "port.png");
  EXPECT_TRUE(port.ShowsText(110, 75, "Select COM port ?", Black));
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 760 3", "mcr 760 3", "mcr 760 0"}));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{"COM2", "   645", "10", "NO FILE", "0", "0", "GB"}));
}

INSTANTIATE_TEST_SUITE_P(NotAPortName, PortNameNotExact, ::testing::Values("com1", "COM1 "),
                         [](const auto& test) { return test.param == "com1" ? "LowerCase" : "TrailingBlank"; });

struct CountCase {
  std::string stored;
  bool calibrates;
  std::string saved;
};
void PrintTo(const CountCase& c, std::ostream* os) { *os << c.stored; }

class StoredSamplingCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(StoredSamplingCount, CalibratesOnlyAtOneHundredOrLess) {
  const CountCase& c = GetParam();
  Settings settings;
  settings.sampling_count = c.stored;
  Station station(ConfigText(settings));
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "5 click 195 30\n", {"1=" + box});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Count("mcr 1016 3"), c.calibrates ? 2 : 1);
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[1], c.saved);
}

INSTANTIATE_TEST_SUITE_P(Boundary, StoredSamplingCount,
                         ::testing::Values(CountCase{"   100", true, "   645"}, CountCase{"   101", false, "   101"}),
                         [](const auto& test) { return test.param.calibrates ? "Hundred" : "HundredAndOne"; });

}  // namespace
}  // namespace quarne::testing
