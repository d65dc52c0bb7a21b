// The radio box where there is no radio, or its recording cannot be used: one line
// that names it and why, and the port's no-interface path, never a stop.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "support/iq_fixtures.h"

namespace quarne::testing {
namespace {

// SoapySDR looks for its modules under an empty folder: none of the machine's radios
// or installed modules is seen.
std::vector<std::pair<std::string, std::string>> NoRadios(const Station& station) {
  std::filesystem::create_directories(station / "no-radios");
  const std::string empty = (station / "no-radios").string();
  return {{"SOAPY_SDR_ROOT", empty}, {"SOAPY_SDR_PLUGIN_PATH", empty}};
}

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

TEST(RadioAbsent, ListSdrSaysNoneAndHowToUseOne) {
  const Station station("");
  const ProgramRun run = RunQuarne({"--list-sdr"}, station / "", NoRadios(station));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("\n  none\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("--com N=sdr:device="), std::string::npos) << run.out;
}

struct UnusableRadio {
  const char* name;
  std::string source;  // after "1=", with FOLDER for the station's folder
  std::string line;    // what the one line on standard error says, FOLDER as above
};

void PrintTo(const UnusableRadio& c, std::ostream* out) { *out << c.source; }

class RadioAbsentSource : public ::testing::TestWithParam<UnusableRadio> {};

// Unattended, the log says the calibration found no box and will try again.
TEST_P(RadioAbsentSource, GivesOneLineAndTheNoInterfacePath) {
  Settings settings;
  settings.sampling_count = "     0";
  const Station station(ConfigText(settings), "");
  WriteFile(station / "nodatatype.sigmf-meta", R"({"global": {"core:sample_rate": 16000}, "captures": []})");
  WriteFile(station / "nodatatype.sigmf-data", std::string(64, '\x80'));
  WriteFile(station / "night.cu8", std::string(64, '\x80'));
  auto in_folder = [&](std::string text) {
    if (const std::size_t at = text.find("FOLDER"); at != std::string::npos) text.replace(at, 6, (station / "").string());
    return text;
  };
  const std::string source = in_folder(GetParam().source);

  const ScenarioRun run = [&] {
    WriteFile(station / "script.txt", "90 close\n");
    std::vector<std::string> args = {"--headless",   "--start", "2003-01-05T10:30:00", "--script", "script.txt",
                                     "--unattended", "--language", "en", "--port", "1", "--com", "1=" + source};
    const ProgramRun program = RunQuarne(args, station / "", NoRadios(station));
    return ScenarioRun{program.exit_status, program.out, program.err, {}};
  }();
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(Count(run.err, "quarne: cannot use "), 1) << run.err;
  EXPECT_EQ(Count(run.err, in_folder(GetParam().line)), 1) << run.err;
  EXPECT_NE(run.err.find("; the port answers as one with no interface box\n"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("calibration failed on COM1: hardly a pulse"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, RadioAbsentSource,
    ::testing::Values(
        UnusableRadio{"no_radio", "sdr:freq=143.049e6", "cannot use the SDR device: no SDR device"},
        UnusableRadio{"no_such_driver", "sdr:device=driver=nothing_here,freq=143.049e6",
                      "cannot use the SDR device \"driver=nothing_here\": "},
        UnusableRadio{"missing_recording", "iq:FOLDERmissing.sigmf-meta",
                      "cannot use the IQ recording FOLDERmissing.sigmf-meta: "},
        UnusableRadio{"no_datatype", "iq:FOLDERnodatatype.sigmf-data", "core:datatype"},
        UnusableRadio{"raw_without_rate", "iq:FOLDERnight.cu8", "needs rate= and freq="},
        UnusableRadio{"band_beyond_recording", "iq:FOLDERnight.cu8,rate=2000,freq=143.049e6",
                      "beyond the +-900 Hz that samples at 2000 Hz carry"}),
    [](const ::testing::TestParamInfo<UnusableRadio>& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace quarne::testing
