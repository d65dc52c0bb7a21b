// The log of a station with nobody at the keyboard, in virtual time: a line per
// hour that agrees with the day file, the signal lost and back once each, one line
// for a long silence, a file error told before the stop; never a line per block or
// echo, and no log at all with someone at the keyboard.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/notify_socket.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

struct LogLine {
  std::string stamp;  // "YYYY-MM-DD HH:MM:SS"
  std::string text;
};

// The lines of standard error that carry a stamp.
std::vector<LogLine> LogOf(const std::string& err) {
  static const std::regex stamped(R"(^(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d) (.*)$)");
  std::vector<LogLine> lines;
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);) {
    std::smatch match;
    if (std::regex_match(line, match, stamped)) lines.push_back({match[1], match[2]});
  }
  return lines;
}

std::vector<std::string> TextsOf(const std::vector<LogLine>& lines) {
  std::vector<std::string> texts;
  for (const LogLine& line : lines) texts.push_back(line.text);
  return texts;
}

const std::vector<std::string> Unattended = {"--unattended"};

TEST(StationLog, OneLinePerHourWithTheDayFilesCountAndNoneForBlocksOrEchoes) {
  Station station(ConfigText(Settings{.sampling_count = " 12144"}));
  const ScenarioRun run = station.Run("2003-01-05T10:40:00", "5400 close\n", {"1=sim:seed=7,echoes=600"}, Unattended);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::string day = station.Read("05012003.sta");
  const std::vector<LogLine> log = LogOf(run.err);
  ASSERT_GE(log.size(), 4u) << run.err;

  EXPECT_EQ(log.front().stamp, "2003-01-05 10:40:00");
  EXPECT_EQ(log.front().text,
            "QUARNE 5.1 starts: COM1 on sim:seed=7,echoes=600, sampling count 12144 from QNC.CFG, threshold 10, "
            "counting in local time");
  std::vector<LogLine> hours;
  for (const LogLine& line : log) {
    if (line.text.starts_with("hour ")) {
      hours.push_back(line);
    } else if (&line != &log.front() && &line != &log.back()) {
      // A saturated echo is followed by a recalibration; nothing else comes between.
      EXPECT_TRUE(line.text.starts_with("recalibration done on COM1: sampling count ")) << line.text;
    }
  }
  ASSERT_EQ(hours.size(), 2u) << run.err;
  EXPECT_TRUE(hours[0].stamp.starts_with("2003-01-05 11:00:0")) << hours[0].stamp;
  EXPECT_EQ(hours[0].text, "hour 10 of 2003-01-05: " + HourCount(day, 10) + " echoes");
  EXPECT_TRUE(hours[1].stamp.starts_with("2003-01-05 12:00:0")) << hours[1].stamp;
  EXPECT_EQ(hours[1].text, "hour 11 of 2003-01-05: " + HourCount(day, 11) + " echoes");
  EXPECT_EQ(log.back().stamp, "2003-01-05 12:10:00");
  EXPECT_EQ(log.back().text, "stopping on request: hour 12 of 2003-01-05 so far, " + HourCount(day, 12) +
                                 " echoes, written");

  const int echoes = std::stoi(HourCount(day, 10)) + std::stoi(HourCount(day, 11));
  EXPECT_GT(echoes, 100) << "a sky lively enough for a line per echo to show";
  EXPECT_LT(log.size(), 20u);
}

TEST(StationLog, TheSignalLostAndBackOnceEach) {
  Station station(ConfigText(Settings{}));
  // 200 reads a sample: a block is 51,000 reads, about 0.04 virtual seconds (0.23 for
  // a block without a pulse, whose warning beeps). Four blocks of signal, four
  // without a pulse, thirty of signal again: the close comes before the file starts over.
  constexpr int BlockReads = 255 * 200;
  std::string bytes;
  for (int i = 0; i < 2 * BlockReads; ++i) bytes += HalfEdgeBytes();
  bytes += std::string(4 * BlockReads, char(NoEdge));
  for (int i = 0; i < 15 * BlockReads; ++i) bytes += HalfEdgeBytes();
  const ScenarioRun run = station.Run(Morning, "2.8 close\n", {"1=" + station.Box("gap.bin", bytes)}, Unattended);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  const std::vector<std::string> texts = TextsOf(LogOf(run.err));
  ASSERT_EQ(texts.size(), 4u) << run.err;
  EXPECT_EQ(texts[1], "signal lost on COM1: a whole block without a pulse");
  EXPECT_TRUE(texts[2].starts_with("signal back on COM1 after ")) << texts[2];
  EXPECT_TRUE(texts[3].starts_with("stopping on request")) << texts[3];
}

struct SilenceCase {
  std::string name;
  std::string record;  // STATION.INI; empty: none
  std::vector<std::string> silence_stamps;
};
void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class LongSilence : public ::testing::TestWithParam<SilenceCase> {};

// A steady signal that never gives an echo, for two and a half hours.
TEST_P(LongSilence, IsToldOncePerSilenceAfterTheHoursTheRecordSays) {
  const SilenceCase& c = GetParam();
  Station station(ConfigText(Settings{.sampling_count = " 10000"}));
  if (!c.record.empty()) station.Write("STATION.INI", c.record);
  std::string steady(1, char(Edge));
  steady += std::string(99, char(NoEdge));
  const ScenarioRun run = station.Run(Morning, "9000 close\n", {"1=" + station.Box("steady.bin", steady)}, Unattended);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::vector<std::string> stamps;
  for (const LogLine& line : LogOf(run.err)) {
    if (!line.text.starts_with("no echo")) continue;
    EXPECT_EQ(line.text, "no echo for 1 hour while the signal is there (threshold 10)");
    stamps.push_back(line.stamp.substr(0, 16));
  }
  EXPECT_EQ(stamps, c.silence_stamps) << run.err;
  EXPECT_EQ(HourCount(station.Read("05012003.sta"), 11), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Records, LongSilence,
    ::testing::Values(SilenceCase{"AnHour", "silence_hours = 1\n", {"2003-01-05 11:30"}},
                      SilenceCase{"ThreeHoursByDefault", "", {}},
                      SilenceCase{"Never", "silence_hours = 0\n", {}}),
    [](const auto& test) { return test.param.name; });

TEST(StationLog, AFileErrorIsLoggedBeforeTheStop) {
  Station station(ConfigText(Settings{}));
  std::filesystem::create_directory(station / "05012003.sta");
  const ScenarioRun run = station.Run(Morning, "", {"1=sim"}, Unattended);
  EXPECT_EQ(run.exit_status, 101);
  EXPECT_TRUE(run.err.ends_with("2003-01-05 10:30:00 file error, the station stops: Runtime error 101: Disk write "
                                "error: 05012003.sta\nRuntime error 101: Disk write error: 05012003.sta\n"))
      << run.err;
}

// The status line systemd shows counts as the log does: one echo, two echoes.
TEST(StationLog, TheServiceStatusSaysOneEchoInTheSingular) {
  Station station(ConfigText(Settings{}));
  // Counting starts at 10:59:59, after the box's second of power-on: one block with
  // an echo, then blocks without one past 11:00.
  std::string bytes = EchoEveryBlockBytes();
  for (int i = 0; i < 40 * 255 * 100; ++i) bytes += HalfEdgeBytes();
  station.Write("script.txt", "2.5 close\n");
  const std::string box = station.Box("one.bin", bytes);
  NotifySocket systemd(station / "");
  const ProgramRun run = RunQuarne({"--headless", "--unattended", "--start", "2003-01-05T10:59:58", "--script",
                                    "script.txt", "--com", "1=" + box},
                                   station / "", {{"NOTIFY_SOCKET", systemd.path()}});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  ASSERT_EQ(HourCount(station.Read("05012003.sta"), 10), "1") << run.err;
  EXPECT_NE(run.err.find(" hour 10 of 2003-01-05: 1 echo\n"), std::string::npos) << run.err;
  const std::vector<Notification> sent = systemd.Collect(std::chrono::milliseconds(200));
  EXPECT_EQ(CountHolding(sent, "STATUS=counting on COM1 on " + box + "; hour 10: 1 echo"), 1)
      << ::testing::PrintToString(sent.size());
}

TEST(StationLog, NoneWithSomeoneAtTheKeyboard) {
  Station station(ConfigText(Settings{}));
  const ScenarioRun run = station.Run(Morning, "3 close\n", {"1=" + station.Box("box.bin", HalfEdgeBytes())});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

}  // namespace
}  // namespace quarne::testing
