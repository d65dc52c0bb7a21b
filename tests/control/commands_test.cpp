// The commands of the acquisition loop: Reset, Com, the pause, the threshold arrows
// and the RAW box, by pointer and by key. The box gives a steady signal (every
// sample 100), so no echo and no warning interferes.

#include <gtest/gtest.h>

#include <ostream>

#include "control/station_scenario.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

std::string SteadyBox(const Station& station) { return "1=" + station.Box("steady.bin", HalfEdgeBytes()); }

// Light-green trace pixels in the trace panel.
int TracePixels(const Shot& shot) { return shot.Count(30, 100, 285, 356, LightGreen); }

TEST(ResetCommand, BacksUpTheDayStartsItAfreshAndAsksTheLanguageAgain) {
  Station station(ConfigText(Settings{}), "05012003\r\n");
  const std::string before = DayFileText({{3, 2}, {10, 7}});
  station.Write("05012003.sta", before);
  const ScenarioRun run =
      station.Run(Morning, "2 key Alt+R\n3 shot language.png\n4 key Esc\n", {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(station.Read("05012003.$$$"), before);
  const std::string day = station.Read("05012003.sta");
  EXPECT_EQ(HourCount(day, 10), "0");
  EXPECT_EQ(HourCount(day, 3), "?");
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
  const Shot language(station / "language.png");
  EXPECT_TRUE(language.ShowsText(50, 150, "Choisissez votre Langue ?              Choice your Language ?", Black));
  EXPECT_TRUE(FaceRaised(language, ResetFaceX));
  EXPECT_TRUE(language.ShowsText(498, 26, "R", Red));
  // The status band and the date banner line were painted over.
  EXPECT_EQ(language.Count(31, 65, 608, 85, LightGrey), 578 * 21 - language.Count(31, 65, 608, 85, Black));
  // The end came before a port was chosen again: no port is written, the box stays powered.
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3"}));
}

TEST(ComCommand, KeepsTheLanguageAsksThePortAndLeavesTheOldPortPowered) {
  Station station(ConfigText(Settings{}));
  const std::string other = station.Box("calibrating.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "2 key .\n3 shot port.png\n3.5 key 2\n9 click 195 30\n",
                                      {SteadyBox(station), "2=" + other});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot port(station / "port.png");
  EXPECT_TRUE(port.ShowsText(110, 75, "Select COM port ?", Black));
  EXPECT_EQ(port.Count(90, 150, 608, 177, Red), 0) << "no first-use greeting";
  EXPECT_TRUE(port.ShowsText(38, 190, "   Select the COM port where you connected the interface of QUARNE", Red));
  EXPECT_TRUE(FacePressed(port, StopFaceX));
  EXPECT_EQ(run.Starting("mcr "),
            (std::vector<std::string>{"mcr 1016 3", "mcr 760 3", "mcr 760 3", "mcr 760 0"}));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{"COM2", "   645", "10", "NO FILE", "0", "0", "GB"}));
}

TEST(ComCommand, KeepsTheHoursCountThroughThePortScreen) {
  Station station(ConfigText(Settings{}));
  const std::string echoes = "1=" + station.Box("echoes.bin", EchoEveryBlockBytes());
  const std::string other = "2=" + station.Box("calibrating.bin", FifthEdgeBytes());
  const ScenarioRun run =
      station.Run(Morning, "20 key .\n21 key 2\n40 shot after.png\n41 click 195 30\n", {echoes, other});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string hour = HourCount(station.Read("05012003.sta"), 10);
  ASSERT_NE(hour, "?");
  EXPECT_GT(std::stoi(hour), 100) << "every block on COM1 was an echo";
  const Shot after(station / "after.png");
  EXPECT_TRUE(after.ShowsText(325, 330, "Detected Echoe(s) : " + hour, Black)) << "the count went on from there";
}

TEST(Keys, OfTwoKeysTypedDuringOneSampleOnlyTheSecondIsACommand) {
  Station station(ConfigText(Settings{}));
  const ScenarioRun run = station.Run(Morning, "2 key . x\n3 click 195 30\n", {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[0], "COM1") << "no Com";
  EXPECT_EQ(run.Count("beep"), 0) << "no port screen";
}

struct PauseCase {
  std::string name;
  std::string script;  // events from 2 s; shots first.png at 2.5, second.png at 2.8, after.png at 3.5
  bool paused_at_first;
  bool paused_after;
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PauseAndResume : public ::testing::TestWithParam<PauseCase> {};

TEST_P(PauseAndResume, ShowsTheLooksAndHoldsTheTrace) {
  const PauseCase& c = GetParam();
  Station station(ConfigText(Settings{}));
  const ScenarioRun run = station.Run(
      Morning, c.script + "2.5 shot first.png\n2.8 shot second.png\n3.5 shot after.png\n4 close\n",
      {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot first(station / "first.png"), second(station / "second.png"), after(station / "after.png");
  EXPECT_EQ(FacePressed(first, StopFaceX), c.paused_at_first);
  EXPECT_EQ(FaceRaised(first, StartFaceX), c.paused_at_first);
  if (c.paused_at_first) {
    EXPECT_EQ(TracePixels(first), TracePixels(second)) << "no sample while paused";
  }
  EXPECT_EQ(FacePressed(after, StopFaceX), c.paused_after);
  EXPECT_EQ(FacePressed(after, StartFaceX), !c.paused_after);
  // The Start label sits at y 26 when stopped, 27 when running.
  EXPECT_TRUE(after.ShowsText(258, c.paused_after ? 26 : 27, "S", Red));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, PauseAndResume,
    ::testing::Values(PauseCase{"StopThenStart", "2 click 355 30\n3 click 275 30\n", true, false},
                      PauseCase{"AltTThenAnyKey", "2 key Alt+T\n3 key x\n", true, false},
                      PauseCase{"CtrlTThenEnter", "2 key Ctrl+T\n3 key Enter\n", true, false},
                      PauseCase{"EscEndsThePauseOnly", "2 click 355 30\n3 key Esc\n", true, false},
                      PauseCase{"AltTDuringPauseStopsAgain", "2 click 355 30\n3 key Alt+T\n", true, true},
                      PauseCase{"BraceThenStopEndsAtOnce", "2 key }\n2.2 click 355 30\n", false, false}),
    [](const auto& test) { return test.param.name; });

TEST(ThresholdArrows, StopAtTwentyFiveAndZeroWithABeepAndKeepTheUpArrow) {
  Station station(ConfigText(Settings{}));
  std::string script;
  double t = 2.0;
  for (int i = 0; i < 16; ++i, t += 0.2) script += std::to_string(t) + " click " + UpArrowClick + "\n";
  // A beeping step lasts 250 ms: the shots wait for the arrow to come up again.
  script += std::to_string(t + 0.3) + " shot top.png\n";
  t += 0.6;
  for (int i = 0; i < 26; ++i, t += 0.2) script += std::to_string(t) + " click " + DownArrowClick + "\n";
  script += std::to_string(t + 0.3) + " shot bottom.png\n";
  script += std::to_string(t + 0.6) + " key Esc\n";
  const ScenarioRun run = station.Run(Morning, script, {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Count("beep"), 2) << "one at 26, one at -1";

  const Shot top(station / "top.png");
  EXPECT_TRUE(top.ShowsText(518, 295, "25", Blue));
  EXPECT_EQ(top.Count(551, 268, 567, 318, Blue), 17 * 51);
  const Shot bottom(station / "bottom.png");
  EXPECT_TRUE(bottom.ShowsText(518, 295, "0", Blue));
  EXPECT_EQ(bottom.Count(551, 318, 567, 318, Blue), 17);
  EXPECT_EQ(bottom.Count(551, 268, 567, 317, Blue), 0);
  // The lowering from 25 erased rows 266 and 267 of the up arrow; it was painted again.
  EXPECT_EQ(bottom.At(560, 266), LightGrey);
  EXPECT_EQ(bottom.At(560, 267), Black);
  EXPECT_EQ(bottom.At(560, 320), White) << "down arrow raised again";
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[2], "0");
}

TEST(ThresholdArrows, LoweringBelowZeroErasesTheOldGaugeBeforeItBeeps) {
  Settings settings;
  settings.threshold = "1";
  Station station(ConfigText(settings));
  // 2 s: 1 to 0; 2.4 s: below 0, a 150 ms beep; the first shot falls within it.
  const ScenarioRun run =
      station.Run(Morning,
                  std::string("2 click ") + DownArrowClick + "\n2.4 click " + DownArrowClick +
                      "\n2.45 shot beeping.png\n2.9 shot after.png\n3.2 key Esc\n",
                  {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Count("beep"), 1);
  const Shot beeping(station / "beeping.png");
  EXPECT_EQ(beeping.Count(551, 316, 567, 318, White), 17 * 3) << "the gauge of 0 erased, not yet drawn again";
  const Shot after(station / "after.png");
  EXPECT_EQ(after.Count(551, 318, 567, 318, Blue), 17);
  EXPECT_EQ(after.Count(551, 268, 567, 317, Blue), 0);
  EXPECT_TRUE(after.ShowsText(518, 295, "0", Blue));
}

TEST(ThresholdArrows, ZeroSavedComesBackAsTen) {
  Settings settings;
  settings.threshold = "0";
  Station station(ConfigText(settings));
  const ScenarioRun run = station.Run(Morning, "2 shot entry.png\n2.5 key Esc\n", {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(Shot(station / "entry.png").ShowsText(518, 295, "10", Blue));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[2], "10");
}

TEST(RawBox, RecordsEverySampleWhileOnAndShowsTheFile) {
  Station station(ConfigText(Settings{}));
  const ScenarioRun run = station.Run(Morning,
                                      "2 click 330 295\n2.5 shot on.png\n3 click 330 295\n3.5 shot off.png\n"
                                      "4 click 330 295\n4.5 close\n",
                                      {SteadyBox(station)});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const Shot on(station / "on.png");
  EXPECT_TRUE(on.ShowsText(110, 75, "FILE in Progress ► 05010310.RAW", Black));
  EXPECT_TRUE(on.ShowsText(327, 292, "X", Black));
  const Shot off(station / "off.png");
  EXPECT_TRUE(off.ShowsText(110, 75, "Acquisition without recording in RAW file          ", Black));
  EXPECT_EQ(off.Count(326, 291, 334, 299, Black), 0) << "the box is empty";
  // Switched on again at 4 s: only what came after the last switch is kept.
  const std::string raw = station.Read("05010310.RAW");
  EXPECT_GT(raw.size(), 1000u);
  EXPECT_LT(raw.size(), 2000u);
  EXPECT_EQ(raw.find_first_not_of(char(100)), std::string::npos);
  EXPECT_TRUE(station.Has("05010310.NDX"));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG"))[3], "RAW");
}

}  // namespace
}  // namespace quarne::testing
