#include "screen/readouts.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "screen/screen_expectations.h"
#include "support/golden_image.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

using testing::PixelsEqual;
using testing::TextShows;

class Readouts : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
  }
  StationState state;
};

struct ValuesCase {
  const char* language;
  std::string flux_line, dispersion_line;
};

TEST_F(Readouts, ValuesReplaceTheOldOnesBehindTheirLabels) {
  const ValuesCase cases[] = {
      {"GB", "Flux       : 7", "Scattering : 0"},
      {"FR", "Flux       : 7", "Dispersion : 0"},
  };
  for (const ValuesCase& c : cases) {
    SCOPED_TRACE(c.language);
    BuildMainScreen();
    state.settings.Language = c.language;
    state.block.FluxText = "255";
    state.block.Dispersion = 128;
    DrawReadoutValues(state.settings, state.block);
    state.block.FluxText = "7";
    state.block.Dispersion = 0;
    SetColor(Yellow);
    DrawReadoutValues(state.settings, state.block);
    // The patch ends at x 465: the cells up to there show nothing of the old values.
    EXPECT_TRUE(TextShows(325, 250, c.flux_line, Black, LightGrey, 3));
    EXPECT_TRUE(TextShows(325, 265, c.dispersion_line, Black, LightGrey, 3));
    EXPECT_TRUE(PixelsEqual(325, 258, 465, 264, LightGrey)) << "between the two lines";
    EXPECT_EQ(GetColor(), Black);
  }
}

TEST_F(Readouts, LabelsAloneAreBlackInTheirLanguage) {
  state.settings.Language = "FR";
  DrawReadoutLabels(state.settings);
  EXPECT_TRUE(TextShows(325, 250, "Flux       : ", Black, LightGrey));
  EXPECT_TRUE(TextShows(325, 265, "Dispersion : ", Black, LightGrey));
  EXPECT_EQ(GetColor(), Black);
}

struct EchoCase {
  const char* language;
  std::string label;
};

TEST_F(Readouts, EchoCountReplacesTheOldCountBehindItsLabel) {
  const EchoCase cases[] = {{"GB", "Detected Echoe(s) : "}, {"FR", "Echo(s) détecté(s): "}};
  for (const EchoCase& c : cases) {
    SCOPED_TRACE(c.language);
    BuildMainScreen();
    state.settings.Language = c.language;
    state.hour.EchoCount = 32767;
    DrawEchoCountReadout(state.settings, state.hour);
    state.hour.EchoCount = 5;
    DrawEchoCountReadout(state.settings, state.hour);
    EXPECT_TRUE(TextShows(325, 330, c.label + "5", Black, LightGrey, 6));
    EXPECT_TRUE(PixelsEqual(480, 321, 548, 329, LightGrey));
    EXPECT_TRUE(PixelsEqual(480, 338, 548, 345, LightGrey));
    EXPECT_EQ(GetColor(), Black);
  }
}

TEST_F(Readouts, EchoLabelAloneLeavesTheCountAreaEmpty) {
  state.hour.EchoCount = 12;
  DrawEchoLabel(state.settings);
  EXPECT_TRUE(TextShows(325, 330, "Detected Echoe(s) : ", Black, LightGrey, 4));
  EXPECT_EQ(GetColor(), Black);
}

}  // namespace
}  // namespace quarne
