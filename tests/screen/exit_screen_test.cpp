#include "screen/exit_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "machine/text_screen.h"
#include "screen/exit_screen_texts.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

TEST(ExitScreen, NamesTheReadmeInTheStationsLanguageWithinTheScreensWidth) {
  const std::string deep = "/home/observer/" + std::string(70, 'd') + "/quarne/README.md";
  const struct {
    const char* language;
    std::string readme, row7, row8;
  } cases[] = {
      {"GB", "/usr/share/doc/quarne/README.md", "    Help: /usr/share/doc/quarne/README.md", ""},
      {"FR", "/usr/share/doc/quarne/README.md", "    Aide : /usr/share/doc/quarne/README.md", ""},
      {"}", "/usr/local/share/doc/quarne/README.md", "    Help: /usr/local/share/doc/quarne/README.md", ""},
      // A path that fits the row only without the lead goes whole to the next row.
      {"FR", "/" + std::string(65, 'q') + "/README.md", "    Aide :", "    /" + std::string(65, 'q') + "/README.md"},
      // Longer than a row: shortened from the front, the file's name kept.
      {"GB", deep, "    Help:", "    .../quarne/README.md"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.readme);
    testing::FreshHeadlessMachine();
    StationState state;
    state.settings.Language = c.language;
    ShowExitScreen(state.settings, c.readme);
    EXPECT_EQ(TextScreenRowPlain(5), "    BY from QUARNE V 5.1 DOS !");
    EXPECT_EQ(TextScreenRowPlain(7), c.row7);
    EXPECT_EQ(TextScreenRowPlain(8), c.row8);
    EXPECT_EQ(TextScreenRowPlain(9), "    " + std::string(CreditLine));
    for (const int row : {6, 10}) EXPECT_EQ(TextScreenRowPlain(row), "") << row;
  }
}

}  // namespace
}  // namespace quarne
