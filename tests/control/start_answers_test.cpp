// A first use answered beforehand: --language and --port, or the station record's
// keys, in place of the language and port screens; and with nobody at the keyboard,
// a start that would ask a question refused before anything is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <set>

#include "control/station_scenario.h"

namespace quarne::testing {
namespace {

constexpr const char* Morning = "2003-01-05T10:30:00";

struct AnsweredCase {
  std::string name;
  std::string config;
  std::string record;  // STATION.INI; empty: none
  std::vector<std::string> options;
  std::string port;      // line 1 of QNC.CFG after the calibration
  std::string language;  // line 7
};
void PrintTo(const AnsweredCase& c, std::ostream* os) { *os << c.name; }

class AnsweredFirstUse : public ::testing::TestWithParam<AnsweredCase> {};

// The script holds no key: a question left open would wait until the close, and
// QNC.CFG would never get its calibrated count.
TEST_P(AnsweredFirstUse, CalibratesAndAcquiresWithoutAKeyAndWritesWhatTheScreensWould) {
  const AnsweredCase& c = GetParam();
  Station station(c.config);
  if (!c.record.empty()) station.Write("STATION.INI", c.record);
  const std::string box = station.Box("box.bin", FifthEdgeBytes());
  const ScenarioRun run = station.Run(Morning, "9 shot acquiring.png\n10 close\n", {"1=" + box, "2=" + box}, c.options);
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.Count("beep"), 0) << "no port screen";
  const Shot acquiring(station / "acquiring.png");
  EXPECT_TRUE(acquiring.ShowsText(325, 250, "Flux       : 129", Black));
  EXPECT_EQ(SplitCrLfLines(station.Read("QNC.CFG")),
            (std::vector<std::string>{c.port, "   645", "10", "NO FILE", "0", "0", c.language}));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnsweredFirstUse,
    ::testing::Values(
        AnsweredCase{"Options", "*\r\n", "", {"--language", "en", "--port", "1"}, "COM1", "GB"},
        AnsweredCase{"OptionsInFrench", "", "", {"--language", "FR", "--port", "2"}, "COM2", "FR"},
        AnsweredCase{"Record", "*\r\n", "language = fr\nport = 2\n", {}, "COM2", "FR"},
        AnsweredCase{"OptionsBeforeTheRecord", "*\r\n", "language = fr\nport = 1\n", {"--language", "en"}, "COM1",
                     "GB"},
        AnsweredCase{"TheConfigurationKeepsWhatItHolds", CrLf({"COM2", "     0", "10", "NO FILE", "0", "0", "FR"}),
                     "", {"--language", "en", "--port", "1"}, "COM2", "FR"},
        AnsweredCase{"OnlyThePortOpen", CrLf({"*", "     0", "10", "NO FILE", "0", "0", "FR"}), "",
                     {"--port", "1"}, "COM1", "FR"}),
    [](const auto& test) { return test.param.name; });

// With someone at the keyboard the answers are the first start's: after the error
// screen's key the questions are the observer's again.
TEST(AnsweredFirstUse, AfterAFailedCalibrationTheObserverAnswersAgain) {
  Station station("*\r\n");
  const ScenarioRun run = station.Run(Morning, "60 shot error.png\n61 key g\n62 shot port.png\n63 click 195 30\n",
                                      {"1=sim:signal=none"}, {"--language", "fr", "--port", "1"});
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_TRUE(Shot(station / "error.png").ShowsText(38, 130, "Soit il n'y à pas d'interface sur le port com choisi ?", Red))
      << "the first start was in French, as answered";
  const Shot port(station / "port.png");
  EXPECT_TRUE(port.ShowsText(110, 75, "Select COM port ?", Black)) << "the key chose English; the port is asked";
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
}

struct RefusedCase {
  std::string name;
  std::string config;
  std::string record;
  std::vector<std::string> options;
  std::string missing;  // what the line asks for
};
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class UnansweredUnattendedStart : public ::testing::TestWithParam<RefusedCase> {};

std::set<std::string> FolderContents(const Station& station) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator((station / "QNC.CFG").parent_path()))
    names.insert(entry.path().filename().string());
  return names;
}

TEST_P(UnansweredUnattendedStart, StopsAtOnceWithOneLineNamingTheOptionAndWritesNothing) {
  const RefusedCase& c = GetParam();
  Station station(c.config);
  if (!c.record.empty()) station.Write("STATION.INI", c.record);
  station.Write("script.txt", "");
  const std::set<std::string> before = FolderContents(station);
  std::vector<std::string> args = {"--headless", "--unattended", "--com", "1=sim", "--script", "script.txt"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const ProgramRun run = RunQuarne(args, (station / "QNC.CFG").parent_path());
  EXPECT_EQ(run.exit_status, 78);
  EXPECT_EQ(run.err, "quarne: QNC.CFG still asks for " + c.missing + "\n");
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(station.Read("QNC.CFG"), c.config);
  EXPECT_EQ(station.Read("sauve"), "");
  std::set<std::string> after = FolderContents(station);
  after.erase(".quarne-stdout");
  after.erase(".quarne-stderr");
  EXPECT_EQ(after, before);
}

const std::string Both =
    "the language and the port and nobody is at the keyboard to answer: start with --language fr|en --port N, or "
    "write language = fr|en and port = N in STATION.INI";
const std::string LanguageOnly =
    "the language and nobody is at the keyboard to answer: start with --language fr|en, or write language = fr|en "
    "in STATION.INI";
const std::string PortOnly =
    "the port and nobody is at the keyboard to answer: start with --port N, or write port = N in STATION.INI";

INSTANTIATE_TEST_SUITE_P(
    Questions, UnansweredUnattendedStart,
    ::testing::Values(RefusedCase{"FirstUse", "*\r\n", "", {}, Both},
                      RefusedCase{"EmptyConfiguration", "", "", {}, Both},
                      RefusedCase{"LanguageGiven", "*\r\n", "", {"--language", "en"}, PortOnly},
                      RefusedCase{"PortInTheRecord", "*\r\n", "port = 3\n", {}, LanguageOnly},
                      RefusedCase{"NoLanguageInTheConfiguration", CrLf({"COM1", "   645", "10", "NO FILE", "0", "0"}),
                                  "", {}, LanguageOnly},
                      RefusedCase{"APortNameNotExact", CrLf({"com1", "   645", "10", "NO FILE", "0", "0", "GB"}), "",
                                  {"--language", "fr"}, PortOnly}),
    [](const auto& test) { return test.param.name; });

TEST(UnansweredUnattendedStart, ARefusedRecordAnswersNothing) {
  Station station("*\r\n");
  station.Write("STATION.INI", "language = fr\nport = 9\n");
  station.Write("script.txt", "");
  const ProgramRun run = RunQuarne({"--headless", "--unattended", "--com", "1=sim", "--script", "script.txt"},
                                   (station / "QNC.CFG").parent_path());
  EXPECT_EQ(run.exit_status, 78);
  // The record's line comes first: the answers may be the very lines to mend.
  EXPECT_EQ(run.err,
            "quarne: STATION.INI line 2: port \"9\" is not a COM port from 1 to 4 (write port = 1 for COM1); the "
            "station does not start unattended on a record it cannot read: mend STATION.INI, then start it again\n");
  EXPECT_EQ(station.Read("QNC.CFG"), "*\r\n");
}

}  // namespace
}  // namespace quarne::testing
