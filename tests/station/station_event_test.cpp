#include "station/station_event.h"

#include <gtest/gtest.h>

#include <string>

namespace quarne {
namespace {

EchoEvent AnEcho() {
  EchoEvent e;
  e.utc_date = {2026, 12, 22};
  e.utc_hour = 0;
  e.utc_minute = 31;
  e.utc_second = 7;
  e.utc_hundredths = 25;
  e.date = {2026, 12, 22};
  e.hour = 1;
  e.count = 3;
  e.flux = 181;
  e.dispersion = 13;
  e.peak = 255;
  e.threshold = 10;
  return e;
}

TEST(EchoEventJson, TheBlockRulesEchoHasNoDurationAndTheEventRulesHasItsOwn) {
  const std::string common =
      R"({"time": "2026-12-22T00:31:07.25Z", "hour": 1, "date": "2026-12-22", "count": 3, "flux": 181, )"
      R"("dispersion": 13, "peak": 255, "threshold": 10)";
  EXPECT_EQ(std::string(EventJson(AnEcho()).view()), common + "}");
  EchoEvent timed = AnEcho();
  timed.duration_s = 0.4321;
  EXPECT_EQ(std::string(EventJson(timed).view()), common + R"(, "duration_s": 0.43, "kind": "echo"})");
}

}  // namespace
}  // namespace quarne
