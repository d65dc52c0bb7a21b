#include "screen/exit_screen.h"

#include <string>

#include "machine/graphics.h"
#include "machine/readme_location.h"
#include "machine/text_screen.h"
#include "screen/exit_screen_texts.h"

namespace quarne {

void CloseScreen() { CloseGraph(); }

namespace {
constexpr int TextColumn = 5;
// The 80 columns from column 5 on.
constexpr std::size_t RowRoom = 80 - TextColumn + 1;
}  // namespace

void ShowExitScreen(const RunSettings& settings, std::string_view readme) {
  TextColor(14);
  TextBackground(1);
  ClrScr();
  GotoXY(TextColumn, 5);
  WriteLine(FarewellLine);
  GotoXY(TextColumn, 7);
  const std::string_view lead = InLanguage(settings, ReadmeLead);
  if (lead.size() + readme.size() <= RowRoom) {
    WriteLine(std::string(lead) + std::string(readme));
  } else {
    WriteLine(lead.substr(0, lead.find_last_not_of(' ') + 1));
    GotoXY(TextColumn, 8);
    WriteLine(PathWithin(readme, RowRoom));
  }
  GotoXY(TextColumn, 9);
  TextColor(7);
  WriteLine(CreditLine);
}

}  // namespace quarne
