#include "machine/trace.h"

#include <gtest/gtest.h>

#include "machine/delay.h"
#include "machine/pointer_driver.h"
#include "machine/serial_port.h"
#include "machine/sound.h"
#include "support/test_support.h"

namespace quarne {
namespace {

TEST(Trace, WritesOneTimedLinePerPlatformEvent) {
  testing::TempFolder folder;
  const auto trace = folder / "trace.txt";
  testing::FreshHeadlessMachine();
  OpenTrace(trace.c_str());
  Sound(1000);
  Delay(150);
  NoSound();
  PointerDriverHide();
  PointerDriverHide();
  PointerDriverShow();
  PointerDriverShow();
  PointerDriverPlace(320, 300);
  WriteModemControl(Com1Base, 3);
  ReadModemStatus(Com1Base);
  WriteModemControl(Com4Base, 0);
  PointerDriverRead();
  TraceEvent("custom");
  CloseTrace();
  EXPECT_FALSE(TraceOpen());
  EXPECT_EQ(testing::ReadFile(trace),
            "0.000000 beep\n"
            "0.000000 delay 150\n"
            "0.150000 pointer hide\n"
            "0.150000 pointer hide\n"
            "0.150000 pointer show\n"
            "0.150000 pointer show\n"
            "0.150000 pointer place 320 300\n"
            "0.150000 mcr 1016 3\n"
            "0.150000 mcr 744 0\n"
            "0.150050 custom\n");
}

TEST(Trace, WritesNothingWhenNotOpen) {
  testing::FreshHeadlessMachine();
  EXPECT_FALSE(TraceOpen());
  TraceEvent("nowhere");  // must not fail
}

}  // namespace
}  // namespace quarne
