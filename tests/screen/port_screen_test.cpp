#include "screen/port_screen.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "station/station_settings.h"
#include "machine/graphics.h"
#include "machine/pointer_driver.h"
#include "machine/readme_location.h"
#include "screen/interactive_screen.h"
#include "screen/screen_expectations.h"

namespace quarne {
namespace {

using testing::CountPixels;
using testing::ExpectedFace;
using testing::PaintText;
using testing::Picture;
using testing::PixelsEqual;
using testing::ScreenShows;
using testing::TextShows;

constexpr int PortFaceXs[4] = {230, 280, 330, 380};

// A top-bar or port face: its top row is black when pressed, white when raised.
bool Pressed(int face_x, int face_y = 20) { return GetPixel(face_x + 10, face_y) == Black; }
bool Raised(int face_x, int face_y = 20) { return GetPixel(face_x + 10, face_y) == White; }

// Port button n (1..4) as the row or a choice paints it: "Com" white, the digit red.
Picture PortButtonPicture(int n, ButtonLook look) {
  Picture picture = ExpectedFace(43, 21, look);
  PaintText(picture, 6, 6, "Com", White);
  PaintText(picture, 6, 6, "   " + std::to_string(n), Red);
  return picture;
}

class PortScreen : public testing::InteractiveScreen {
 protected:
  void SetUp() override {
    InteractiveScreen::SetUp();
    state.settings.PortName = "*";
    state.settings.Language = "GB";
    state.settings.SamplingCount = 645;
    state.input.KeyCode = 32;
  }
  // The operator acts from 0.5 s on, once the pointer has been centred; a screen
  // that goes wrong is closed after 30 s.
  void Run(const std::string& script) {
    testing::QueueScriptForTest(script + "30 close\n");
    SelectPort(state.settings, state.input);
  }
};

struct GreetingCase {
  std::string name;
  std::string language;
  std::uint16_t port_base;
  std::string status;
  struct Placed {
    int x, y;
    std::string text;
  };
  std::vector<Placed> red_texts;
  bool greeting;
};

TEST_F(PortScreen, GreetsAFirstUseAndPromptsOnEveryVisit) {
  const std::string french_prompt = "Sélectionnez le 'port com' où vous avez connecté l'interface spéciale ";
  const std::string english_prompt = "   Select the COM port where you connected the interface of QUARNE";
  const GreetingCase cases[] = {
      {"first use, French",
       "FR",
       0,
       "Sélection du Port COM ?",
       {{90, 150, "              BIENVENUE dans QUARNE V 5.1 DOS !"},
        {90, 170, "               Pour cette première utilisation"},
        {38, 190, french_prompt},
        {300, 200, "QUARNE "},
        {38, 200, "QUARNE "}},
       true},
      {"first use, English",
       "GB",
       0,
       "Select COM port ?",
       {{90, 150, "                Welcome in QUARNE V 5.1 DOS !"},
        {90, 170, "                  For the first use please,"},
        {38, 190, english_prompt},
        {90, 210, "                  or press 'QUIT' button"}},
       true},
      {"after Com, French", "FR", 760, "Sélection du Port COM ?", {{38, 190, french_prompt}, {38, 200, "QUARNE "}}, false},
      {"after Com, English", "}", 1016, "Select COM port ?", {{38, 190, english_prompt}, {90, 210, "                  or press 'QUIT' button"}}, false},
  };
  for (const GreetingCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    state.settings.Language = c.language;
    state.settings.PortBase = c.port_base;
    Run("0.5 shot port.png\n0.6 key Esc\n");
    const testing::Shot shot = ShotNamed("port.png");
    EXPECT_TRUE(shot.ShowsText(110, 75, c.status, Black));
    for (const auto& placed : c.red_texts) EXPECT_TRUE(shot.ShowsText(placed.x, placed.y, placed.text, Red)) << placed.text;
    if (!c.greeting) {
      EXPECT_EQ(shot.Count(30, 100, 608, 185, Red), 0) << "no greeting";
      EXPECT_EQ(shot.Count(300, 200, 608, 207, Red), 0) << "no greeting";
    }
    EXPECT_EQ(shot.Count(30, 100, 225, 356, Black), 0) << "the trace panel is painted over";
    EXPECT_EQ(shot.At(195, 20), White) << "Quit raised while waiting";
    EXPECT_EQ(shot.At(425, 20), Black) << "Com pressed while waiting";
    EXPECT_EQ(state.settings.PortBase, 0) << "the visit forgets the port";
  }
}

TEST_F(PortScreen, ShowsTheRowOfRaisedPortButtons) {
  Run("0.5 shot port.png\n0.6 key Esc\n");
  const testing::Shot shot = ShotNamed("port.png");
  for (int n = 1; n <= 4; ++n) {
    const int x = PortFaceXs[n - 1];
    SCOPED_TRACE(n);
    const Picture expected = PortButtonPicture(n, ButtonLook::Raised);
    int differing = 0;
    for (int y = 0; y < expected.height; ++y)
      for (int dx = 0; dx < expected.width; ++dx) differing += shot.At(x + dx, 250 + y) != expected.At(dx, y);
    EXPECT_EQ(differing, 0);
  }
}

TEST_F(PortScreen, BeepsThenCentresAndShowsThePointerBeforeItWaits) {
  state.input.PointerState.buttons = 1;
  Run("0.5 key 1\n");
  const int beep = Position("beep");
  const int place = Position("pointer place 320 300");
  const int show = Position("pointer show");
  ASSERT_GE(beep, 0);
  EXPECT_GT(place, beep);
  EXPECT_GT(show, place);
  EXPECT_EQ(Count("beep"), 1);
}

struct ChoiceCase {
  std::string script;
  int port;  // 1..4
  std::uint16_t base;
};

TEST_F(PortScreen, APortIsChosenByItsKeyOrItsButton) {
  const ChoiceCase cases[] = {
      {"key 1", 1, 1016},         {"key 2", 2, 760},          {"key 3", 3, 1000},        {"key 4", 4, 744},
      {"key Alt+N", 1, 1016},     {"key Alt+M", 2, 760},      {"click 231 251", 1, 1016}, {"click 269 269", 1, 1016},
      {"click 281 251", 2, 760},  {"click 319 269", 2, 760},  {"click 331 260", 3, 1000}, {"click 369 260", 3, 1000},
      {"click 381 251", 4, 744},  {"click 419 269", 4, 744},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.script);
    SetUp();
    Run("0.5 " + c.script + "\n");
    EXPECT_EQ(state.settings.PortName, "COM" + std::to_string(c.port));
    EXPECT_EQ(state.settings.PortBase, c.base);
    EXPECT_EQ(state.input.KeyCode, 33);
    EXPECT_EQ(state.settings.SamplingCount, 0.0);
    EXPECT_EQ(state.settings.Language, "GB");
    EXPECT_EQ(state.input.PointerState.buttons, 0);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_TRUE(ScreenShows(PortFaceXs[n - 1], 250,
                              PortButtonPicture(n, n == c.port ? ButtonLook::Pressed : ButtonLook::Raised)))
          << "port button " << n;
    }
    EXPECT_TRUE(Raised(415)) << "Com raised again";
    EXPECT_TRUE(PixelsEqual(110, 65, 608, 85, LightGrey)) << "the status line is cleared";
    EXPECT_FALSE(PointerVisible());
    EXPECT_EQ(Count("beep"), 1);
    TearDown();
  }
}

TEST_F(PortScreen, ClicksBesideThePortButtonsChooseNothing) {
  Run("0.5 click 230 260\n0.6 click 270 260\n0.7 click 250 250\n0.8 click 250 270\n0.9 click 275 260\n"
      "1.0 move 250 260\n1.1 buttons 2\n1.2 buttons 3\n1.3 buttons 0\n1.4 key Esc\n");
  EXPECT_EQ(state.settings.PortName, " ");
  EXPECT_EQ(state.input.KeyCode, 27);
}

TEST_F(PortScreen, AltOnTheTopRowChoosesNoPortAndEndsNothing) {
  Run("0.5 key Alt+1\n0.6 key Alt+2\n0.7 key Alt+3\n0.8 key Alt+4\n0.9 key Alt+-\n1.0 key Ctrl+2\n"
      "1.1 key Ctrl+6\n1.2 key Esc\n");
  EXPECT_EQ(state.settings.PortName, " ");
  EXPECT_EQ(state.settings.PortBase, 0);
  EXPECT_EQ(state.input.KeyCode, 27);
}

struct EndCase {
  std::string name;
  std::string script;
  bool reset;
};

TEST_F(PortScreen, QuitAndResetEndItWithoutAPort) {
  const EndCase cases[] = {
      {"Quit button", "click 195 30", false}, {"Esc", "key Esc", false},      {"Alt+X", "key Alt+X", false},
      {"-", "key -", false},                  {"Alt+Q", "key Alt+Q", false},  {"Ctrl+P", "key Ctrl+P", false},
      {"Reset button", "click 515 30", true}, {"Alt+R", "key Alt+R", true},   {"Ctrl+S", "key Ctrl+S", true},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Run("0.5 " + c.script + "\n");
    EXPECT_EQ(state.settings.PortName, " ");
    EXPECT_EQ(state.settings.PortBase, 0);
    EXPECT_EQ(state.settings.Language, c.reset ? " " : "GB");
    EXPECT_EQ(state.input.KeyCode, c.reset ? 19 : 27);
    EXPECT_EQ(state.settings.SamplingCount, 645.0) << "no port, no new calibration";
    EXPECT_EQ(state.input.PointerState.buttons, 0);
    EXPECT_EQ(Count("delay 100"), c.reset ? 0 : 1);
    EXPECT_EQ(Pressed(175), !c.reset) << "Quit";
    EXPECT_EQ(Pressed(495), c.reset) << "Reset";
    if (c.reset) {
      EXPECT_TRUE(TextShows(497, 26, "R", Red, LightGrey));
      EXPECT_TRUE(Raised(255)) << "Start, stopped look";
      EXPECT_TRUE(TextShows(258, 26, "S", Red, LightGrey)) << "Start label at y 26";
      EXPECT_TRUE(Pressed(335)) << "Stop, stopped look";
    }
    EXPECT_EQ(PointerVisible(), !c.reset) << "only Reset hides the pointer";
    EXPECT_TRUE(Pressed(415)) << "Com stays pressed";
    TearDown();
  }
}

TEST_F(PortScreen, EnteredWithEscOrAltXItReturnsAtOnce) {
  for (const std::uint8_t code : {27, 45}) {
    SCOPED_TRACE(int(code));
    SetUp();
    state.input.KeyCode = code;
    state.settings.PortBase = 760;
    Run("0.5 key 1\n");
    EXPECT_EQ(state.settings.PortName, "*");
    EXPECT_EQ(state.settings.PortBase, 760);
    EXPECT_EQ(state.input.KeyCode, code);
    EXPECT_EQ(state.settings.SamplingCount, 645.0);
    EXPECT_TRUE(Pressed(415)) << "Com pressed all the same";
    EXPECT_EQ(Count("beep"), 0);
    EXPECT_EQ(GetPixel(100, 200), Black) << "the main panels are left as they were";
    TearDown();
  }
}

TEST_F(PortScreen, EnteredWithAltQItIsDrawnBeepsAndQuitsAtItsFirstPass) {
  state.input.KeyCode = 16;
  Run("5 key 1\n");
  EXPECT_EQ(state.settings.PortName, " ");
  EXPECT_EQ(state.input.KeyCode, 27);
  EXPECT_EQ(Count("beep"), 1);
  EXPECT_TRUE(Pressed(175));
  EXPECT_TRUE(TextShows(110, 75, "Select COM port ?", Black, LightGrey));
  EXPECT_LT(testing::VirtualMicroseconds(), 1000000u);
}

TEST_F(PortScreen, StartStopAndComOnlyBeep) {
  Run("0.5 key Alt+S\n0.8 key Alt+T\n1.1 key Alt+C\n1.4 click 275 30\n1.7 click 355 30\n2.0 click 435 30\n"
      "2.3 key Enter\n2.4 key F\n2.5 key 3\n");
  EXPECT_EQ(Count("beep"), 1 + 6);
  EXPECT_EQ(state.settings.PortName, "COM3");
  EXPECT_EQ(state.input.KeyCode, 33);
  EXPECT_TRUE(Raised(255)) << "Start";
  EXPECT_TRUE(Raised(335)) << "Stop";
}

TEST_F(PortScreen, HoldingTheButtonOnStartBeepsOnEveryPass) {
  Run("0.5 press 275 30\n1.4 release\n1.5 key 4\n");
  EXPECT_GE(Count("beep"), 1 + 5) << "150 ms a beep over 0.9 s";
  EXPECT_EQ(state.settings.PortName, "COM4");
}

// ---------------------------------------------------------------- the interface error

struct ErrorCase {
  std::string language;
  std::vector<std::pair<std::pair<int, int>, std::string>> texts;
};

TEST_F(PortScreen, InterfaceErrorListsTheCausesAndPreparesAFreshStart) {
  // The tests run from the build tree: the README is the clone's, within the screen.
  const std::string readme =
      std::filesystem::path(QUARNE_TEST_SOURCE_DIR "/../README.md").lexically_normal().string();
  const std::string support = "Support " + PathWithin(readme, (640 - 38) / 8 - 8);
  const ErrorCase cases[] = {
      {"FR",
       {{{90, 110}, "              ERREUR !  dans QUARNE V 5.1 DOS !"},
        {{38, 130}, "Soit il n'y à pas d'interface sur le port com choisi ?"},
        {{38, 150}, "Soit le signal BF est trop faible ?"},
        {{38, 170}, "Soit votre machine est trop rapide (+ de 300 Mhz) ?"},
        {{38, 190}, support},
        {{38, 230}, "           pressez la Touche 'ENTER'"}}},
      {"GB",
       {{{90, 110}, "                ERROR !  in QUARNE V 5.1 DOS !"},
        {{38, 130}, "NO INTERFACE on your COM port ?"},
        {{38, 150}, "NF signal is too low ?"},
        {{38, 170}, "Your COMPUTER is too fast (Up to 300 Mhz) ?"},
        {{38, 190}, support},
        {{90, 230}, "                  press 'ENTER' Key"}}},
  };
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.language);
    SetUp();
    testing::WriteFile(folder_ / "QNC.CFG", " \r\n");
    state.settings.Language = c.language;
    state.settings.PortName = "COM1";
    state.settings.PortBase = 1016;
    state.input.PointerState = {10, 10, 1};
    ShowPointer();
    ShowInterfaceError(state.settings, state.input);

    EXPECT_EQ(testing::ReadFile(folder_ / "QNC.CFG"), " \r\n") << "the screen writes no file; the run empties it";
    EXPECT_EQ(state.settings.PortName, "*");
    EXPECT_EQ(state.settings.PortBase, 9999) << "the error marker, cleared by the restart";
    EXPECT_EQ(state.settings.SamplingCount, 0.0);
    EXPECT_EQ(state.input.KeyCode, 33);
    EXPECT_EQ(state.input.PointerState.x, 320);
    EXPECT_EQ(state.input.PointerState.y, 300);
    EXPECT_EQ(state.input.PointerState.buttons, 0);
    long text_pixels = 0;
    for (const auto& [at, text] : c.texts) {
      EXPECT_TRUE(TextShows(at.first, at.second, text, Red, Cyan)) << text;
      text_pixels += CountPixels(at.first, at.second, 608, at.second + 7, Red);
    }
    EXPECT_EQ(CountPixels(30, 100, 608, 356, Red), text_pixels) << "nothing else in red";
    EXPECT_EQ(CountPixels(30, 100, 608, 356, Cyan) + text_pixels, 579L * 257) << "the rest is cyan";
    EXPECT_TRUE(PixelsEqual(110, 65, 608, 85, LightGrey)) << "the status line is empty again";
    EXPECT_TRUE(Raised(415)) << "Com raised again";
    for (const int x : PortFaceXs) EXPECT_FALSE(Pressed(x, 250)) << "no port button";
    // Hidden first; the pointer is centred and shown before the beep.
    EXPECT_EQ(Position("pointer hide"), 1);
    EXPECT_LT(Position("pointer place 320 300"), Position("pointer show", 2));
    EXPECT_LT(Position("pointer show", 2), Position("beep"));
    EXPECT_EQ(Count("beep"), 1);
    EXPECT_TRUE(PointerVisible());
    TearDown();
  }
}

}  // namespace
}  // namespace quarne
