#include "screen/main_screen_start.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"

namespace quarne {

void OpenMainScreen() {
  HidePointer();
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  ClearDevice();
  FillScreenBlue();
  BuildMainScreen();
}

void ClearMainScreenForFreshStart() {
  DrawResetButton(Images().RaisedButtonFace, FreshStartResetLabelX);
  ShowPointer();
  SetColor(LightGrey);
  VerticalLines(FreshStartStatusArea.left, FreshStartStatusArea.right, FreshStartStatusArea.top,
                FreshStartStatusArea.bottom);
  VerticalLines(FreshStartBannerArea.left, FreshStartBannerArea.right, FreshStartBannerArea.top,
                FreshStartBannerArea.bottom);
}

void ClearStatusLineForPortRestart() {
  HidePointer();
  ClearStatusLine();
}

}  // namespace quarne
