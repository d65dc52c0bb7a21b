#include "control/exit_screen.h"

#include "station/station_settings.h"
#include "machine/text_screen.h"

namespace quarne {

void ShowExitScreen() {
  TextColor(14);
  TextBackground(1);
  ClrScr();
  GotoXY(5, 5);
  WriteLine("BY from QUARNE V 5.1 DOS !");
  GotoXY(5, 7);
  WriteLine(SupportWebAddress);
  GotoXY(5, 9);
  TextColor(7);
  WriteLine(CreditLine);
}

}  // namespace quarne
