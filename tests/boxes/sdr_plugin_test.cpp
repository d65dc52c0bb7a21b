// The SDR plug-in as the program finds it: a copy of the program installed without it
// refuses sdr:, iq: and --list-sdr with the line that names its package; one of
// another interface is refused before anything in it runs; the build's own is loaded
// only when a source asks for it, and replays a recording.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "boxes/sdr_plugin.h"
#include "machine/readme_location.h"
#include "support/test_support.h"

namespace quarne::testing {
namespace {

namespace fs = std::filesystem;

constexpr int UsageExit = 64;
constexpr const char* NotInstalled = "the SDR plug-in is not installed: sudo apt install quarne-sdr";

// The built program copied into bin/ of a prefix of its own, and `plugin` (none: no
// plug-in) where that install's plug-in goes. Under an emulator the copy runs through it,
// and finds its plug-in from its own place as it does on its own processor.
class InstalledCopy {
 public:
  explicit InstalledCopy(const char* plugin) {
    fs::create_directories(prefix_ / "bin");
    fs::copy_file(QUARNE_PROGRAM_FILE, program());
    plugin_path_ = PluginFolderFor(program()) / SdrPluginFileName;
    if (plugin != nullptr) {
      fs::create_directories(plugin_path_.parent_path());
      fs::copy_file(plugin, plugin_path_);
    }
    fs::create_directories(station());
    WriteFile(station() / "QNC.CFG", "");
    WriteFile(station() / "sauve", "");
    WriteFile(station() / "script.txt", "0.1 close\n");
    // A second of a quiet radio at 250 kS/s.
    WriteFile(station() / "quiet.cu8", std::string(500'000, '\x80'));
  }

  fs::path program() const { return prefix_ / "bin" / "quarne"; }
  fs::path station() const { return prefix_ / "station"; }
  const fs::path& plugin_path() const { return plugin_path_; }

  ProgramRun Run(const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment = {}) const {
    const std::string emulator = TestEmulator();
    if (emulator.empty()) return RunProgram(program(), args, station(), environment);
    std::vector<std::string> emulated = {program().string()};
    emulated.insert(emulated.end(), args.begin(), args.end());
    return RunProgram(emulator, emulated, station(), environment);
  }

 private:
  TempFolder prefix_;
  fs::path plugin_path_;
};

const std::vector<std::string> IqArgs = {"--headless", "--script", "script.txt", "--com",
                                         "1=iq:quiet.cu8,rate=250000,freq=143049000"};

struct Refusal {
  const char* name;
  std::vector<std::string> args;
  int exit_status;
  std::string before;  // what the line says ahead of the plug-in's problem
};

void PrintTo(const Refusal& c, std::ostream* out) { *out << c.name; }

const Refusal Refusals[] = {
    {"sdr", {"--headless", "--script", "script.txt", "--com", "1=sdr:freq=143.049e6"}, UsageExit,
     "quarne: --com 1=sdr:freq=143.049e6: "},
    {"iq", IqArgs, UsageExit, "quarne: --com 1=iq:quiet.cu8,rate=250000,freq=143049000: "},
    {"list_sdr", {"--list-sdr"}, 1, "quarne: cannot list the SDR devices: "},
};

class WithoutPlugin : public ::testing::TestWithParam<Refusal> {};

TEST_P(WithoutPlugin, TheSourceIsRefusedWithTheLineNamingThePackage) {
  const InstalledCopy copy(nullptr);
  const ProgramRun run = copy.Run(GetParam().args);
  EXPECT_EQ(run.exit_status, GetParam().exit_status) << run.err;
  EXPECT_EQ(run.err, GetParam().before + NotInstalled + " (it would be " + copy.plugin_path().string() + ")\n");
  EXPECT_EQ(run.out, "");
}

std::string NameOf(const ::testing::TestParamInfo<Refusal>& param_info) { return param_info.param.name; }

INSTANTIATE_TEST_SUITE_P(Sources, WithoutPlugin, ::testing::ValuesIn(Refusals), NameOf);

class OfAnotherInterface : public ::testing::TestWithParam<Refusal> {};

// The mismatched plug-in aborts if any of its functions is called.
TEST_P(OfAnotherInterface, IsRefusedBeforeAnythingInItRuns) {
  const InstalledCopy copy(QUARNE_MISMATCHED_SDR_PLUGIN_FILE);
  const ProgramRun run = copy.Run(GetParam().args);
  EXPECT_EQ(run.exit_status, GetParam().exit_status) << run.err;
  const std::string interfaces = "has interface " + std::to_string(QUARNE_SDR_PLUGIN_ABI + 1) + " (" +
                                 std::to_string(sizeof(QuarneSdrPlugin)) + " bytes), this quarne takes interface " +
                                 std::to_string(QUARNE_SDR_PLUGIN_ABI) + " (";
  EXPECT_EQ(run.err.rfind(GetParam().before + "the SDR plug-in " + copy.plugin_path().string() + " " + interfaces, 0), 0u)
      << run.err;
  EXPECT_NE(run.err.find(": reinstall quarne-sdr of this quarne's version\n"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Sources, OfAnotherInterface, ::testing::ValuesIn(Refusals), NameOf);

// The dynamic loader names every object it loads (LD_DEBUG=files).
bool LoadsThePlugin(const ProgramRun& run) { return run.err.find("quarne-sdr.so") != std::string::npos; }

TEST(InstalledPlugin, IsLoadedOnlyForASourceThatNeedsItAndReplaysARecording) {
  const InstalledCopy copy(QUARNE_SDR_PLUGIN_FILE);
  const ProgramRun sim = copy.Run({"--headless", "--script", "script.txt", "--com", "1=sim"}, {{"LD_DEBUG", "files"}});
  EXPECT_EQ(sim.exit_status, 0) << sim.err;
  EXPECT_FALSE(LoadsThePlugin(sim)) << sim.err;

  const ProgramRun iq = copy.Run(IqArgs, {{"LD_DEBUG", "files"}});
  EXPECT_EQ(iq.exit_status, 0) << iq.err;
  EXPECT_TRUE(LoadsThePlugin(iq)) << iq.err;
  const ProgramRun quiet = copy.Run(IqArgs);
  EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_EQ(quiet.err.find("plug-in"), std::string::npos) << quiet.err;
}

TEST(LoadSdrPlugin, TakesTheBuildsOwnAndRefusesWhatIsNotOne) {
  std::string problem;
  const QuarneSdrPlugin* plugin = LoadSdrPlugin(QUARNE_SDR_PLUGIN_FILE, problem);
  ASSERT_NE(plugin, nullptr) << problem;
  EXPECT_EQ(plugin->abi, QUARNE_SDR_PLUGIN_ABI);
  // Its feeds' refusals come back across the table whole.
  char reason[256] = "";
  const QuarneIqReplaySettings missing{"/nonexistent/night.cu8", 250000, 143049000, 0, {900, 1500, 50}};
  EXPECT_EQ(plugin->open_iq_replay(&missing, reason, sizeof reason), nullptr);
  EXPECT_NE(std::string(reason).find("/nonexistent/night.cu8"), std::string::npos) << reason;

  const TempFolder folder;
  WriteFile(folder / "text.so", "not a shared object\n");
  struct NotOne {
    fs::path path;
    std::string says;
  };
  const NotOne cases[] = {
      {folder / "absent.so", std::string(NotInstalled) + " (it would be " + (folder / "absent.so").string() + ")"},
      // Never a plug-in of the current folder's.
      {"quarne-sdr.so", std::string(NotInstalled) + " (it would be quarne-sdr.so)"},
      {folder / "text.so", "the SDR plug-in " + (folder / "text.so").string() + " cannot be loaded ("},
      {QUARNE_TEST_RADIO_DIR "/" + std::string("libquarne_test_radio.so"),
       "the SDR plug-in " QUARNE_TEST_RADIO_DIR "/libquarne_test_radio.so has no quarne_sdr_plugin table"},
  };
  for (const NotOne& c : cases) {
    problem.clear();
    EXPECT_EQ(LoadSdrPlugin(c.path, problem), nullptr) << c.path;
    EXPECT_EQ(problem.rfind(c.says, 0), 0u) << problem;
  }
}

}  // namespace
}  // namespace quarne::testing
