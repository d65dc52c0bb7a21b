// A failed calibration with nobody at the keyboard, in virtual time: the cause
// logged, a wait of 1, 2, 4, ... up to 30 minutes, the calibration tried again,
// and acquisition once a try succeeds; an orderly end during a wait ends in time.

#include "control/calibration_retry.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "control/station_scenario.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

TEST(RetryWait, DoublesFromAMinuteUpToHalfAnHour) {
  const int expected[] = {1, 2, 4, 8, 16, 30, 30, 30, 30};
  for (int failures = 1; failures <= 9; ++failures)
    EXPECT_EQ(RetryWaitMinutes(failures), expected[failures - 1]) << failures;
  EXPECT_EQ(RetryWaitMinutes(1000), 30);
}

struct Event {
  long seconds;  // since the run's start, from the line's stamp
  std::string text;
};

// The log's lines with their times in seconds since 10:30:00.
std::vector<Event> EventsOf(const std::string& err) {
  static const std::regex stamped(R"(^2003-01-05 (\d\d):(\d\d):(\d\d) (.*)$)");
  std::vector<Event> events;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, stamped)) continue;
    const long seconds = std::stol(m[1]) * 3600 + std::stol(m[2]) * 60 + std::stol(m[3]) - (10 * 3600 + 30 * 60);
    events.push_back({seconds, m[4]});
  }
  return events;
}

double TraceSecondsOf(const std::string& trace_text, const std::string& event) {
  std::istringstream in(trace_text);
  for (std::string line; std::getline(in, line);)
    if (line.ends_with(" " + event)) return std::stod(line);
  return -1;
}

TEST(CalibrationRetry, NoBoxOnThePortIsTriedAgainAfterWaitsThatDoubleAndTheEndComesInTime) {
  Station station("*\r\n");
  const ScenarioRun run = station.Run(Morning, "40 shot waiting.png\n9000 close\n", {"1=sim:signal=none"},
                                      {"--unattended", "--language", "en", "--port", "1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<Event> events = EventsOf(run.err);
  static const std::regex failed(
      R"(calibration failed on COM1: hardly a pulse \(level \d+ at sampling count \d+\): no interface on the port, )"
      R"(a cable out, or a silent input; next try in (\d+) minutes?)");
  std::vector<int> waits;
  for (std::size_t i = 0; i < events.size(); ++i) {
    std::smatch m;
    if (!std::regex_match(events[i].text, m, failed)) continue;
    const int minutes = std::stoi(m[1]);
    waits.push_back(minutes);
    if (i + 1 == events.size() - 1) break;  // the end came during this wait
    ASSERT_LT(i + 1, events.size());
    EXPECT_EQ(events[i + 1].text, "calibration on COM1 tried again (attempt " + std::to_string(waits.size() + 1) + ")");
    EXPECT_EQ(events[i + 1].seconds - events[i].seconds, minutes * 60L) << "a wait of the backend's minutes";
  }
  ASSERT_GE(waits.size(), 7u) << run.err;
  EXPECT_EQ(std::vector<int>(waits.begin(), waits.begin() + 7), (std::vector<int>{1, 2, 4, 8, 16, 30, 30}));
  EXPECT_TRUE(events.back().text.starts_with("stopping on request")) << events.back().text;
  EXPECT_EQ(events.back().seconds, 9000);

  // Unlike the window's error path, the configuration keeps everything but the count.
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{"COM1", "     0", "10", "NO FILE", "0", "0", "GB"}));
  // The screen in memory is the window's: the error screen while the station waits.
  EXPECT_TRUE(Shot(station / "waiting.png").ShowsText(38, 130, "NO INTERFACE on your COM port ?", Red));
  const double exit_at = TraceSecondsOf(station.Read("trace.txt"), "exit 0");
  EXPECT_GE(exit_at, 9000.0);
  EXPECT_LT(exit_at, 9002.0) << "the close came during a wait of 30 minutes";
}

TEST(CalibrationRetry, ATryThatSucceedsGoesOnToCountWithTheSettingsKept) {
  // A count no calibration gives fails as a calibration does; the next try calibrates.
  Station station(ConfigText(Settings{.sampling_count = "1E20", .threshold = "15"}));
  const ScenarioRun run =
      station.Run(Morning, "200 close\n", {"1=sim"}, {"--unattended"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<Event> events = EventsOf(run.err);
  ASSERT_EQ(events.size(), 5u) << run.err;
  EXPECT_EQ(events[0].text,
            "QUARNE 5.1 starts: COM1 on sim, sampling count 100000000000000000000 from QNC.CFG, threshold 15, "
            "counting in local time");
  EXPECT_EQ(events[1].text,
            "calibration failed on COM1: QNC.CFG holds a sampling count no calibration gives; next try in 1 minute");
  EXPECT_EQ(events[2].text, "calibration on COM1 tried again (attempt 2)");
  EXPECT_EQ(events[2].seconds, 60);
  EXPECT_TRUE(events[3].text.starts_with("calibration done on COM1: sampling count ")) << events[3].text;
  const std::vector<std::string> config = SplitCrLfLines(station.Read("QNC.CFG"));
  ASSERT_EQ(config.size(), 7u);
  EXPECT_EQ(events[3].text, "calibration done on COM1: sampling count " + config[1].substr(config[1].find_first_not_of(' ')));
  EXPECT_EQ(config[2], "15") << "the threshold survived the failure";
  // Powered by the calibration of the second try, then by acquisition; off at the end.
  EXPECT_EQ(run.Starting("mcr "), (std::vector<std::string>{"mcr 1016 3", "mcr 1016 3", "mcr 1016 0"}));
  EXPECT_TRUE(events[4].text.starts_with("stopping on request")) << events[4].text;
}

}  // namespace
}  // namespace quarne::testing
