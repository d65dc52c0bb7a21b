// The built program as systemd runs it (--service), in real time for a few seconds,
// with a datagram socket in systemd's place: READY once counting, the watchdog fed
// by the acquisition loop and starved when the loop hangs, STOPPING and an orderly
// end on SIGTERM, and a processor left idle.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "control/station_scenario.h"
#include "support/notify_socket.h"

extern char** environ;

namespace quarne::testing {
namespace {

using namespace std::chrono_literals;

// The station counted on the simulated box at ten times its pulse rate: blocks of a
// third of a second, and a stored count, so no calibration comes first.
const std::string CalibratedConfig = CrLf({"COM1", "  1270", "10", "NO FILE", "0", "0", "GB"});
const std::vector<std::string> ServiceArgs = {"--service", "--com", "1=sim:rate=100000"};

class ServiceProcess {
 public:
  ServiceProcess(const std::filesystem::path& folder, const std::vector<std::string>& args,
                 const std::vector<std::pair<std::string, std::string>>& environment)
      : folder_(folder), started_(std::chrono::steady_clock::now()) {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) {
      const std::string text = *variable;
      const std::string name = text.substr(0, text.find('='));
      bool replaced = name == "WATCHDOG_PID";
      for (const auto& given : environment) replaced = replaced || given.first == name;
      if (!replaced) variables.push_back(text);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> copies = args;
    std::string program = QUARNE_BINARY;
    std::vector<char*> argv{program.data()};
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::freopen("/dev/null", "r", stdin);
      std::freopen("out.txt", "w", stdout);
      std::freopen("err.txt", "w", stderr);
      execve(program.c_str(), argv.data(), envp.data());
      _exit(127);
    }
  }
  ~ServiceProcess() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  void Signal(int signal_number) const { kill(pid_, signal_number); }

  struct End {
    int exit_status = -1;
    double cpu_seconds = 0;
    double wall_seconds = 0;
  };
  End Wait() {
    int status = 0;
    rusage usage{};
    wait4(pid_, &status, 0, &usage);
    ended_ = true;
    End end;
    end.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    end.cpu_seconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    end.wall_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return end;
  }
  std::string Err() const { return ReadFile(folder_ / "err.txt"); }

 private:
  std::filesystem::path folder_;
  std::chrono::steady_clock::time_point started_;
  pid_t pid_ = -1;
  bool ended_ = false;
};

struct WatchdogCase {
  std::string name;
  std::string stall_after_blocks;  // empty: the loop never hangs
  bool fed_after_the_start;
};
void PrintTo(const WatchdogCase& c, std::ostream* os) { *os << c.name; }

class ServiceUnderSystemd : public ::testing::TestWithParam<WatchdogCase> {};

TEST_P(ServiceUnderSystemd, ReadyThenTheWatchdogFedByTheLoopThenStoppingOnSigterm) {
  const WatchdogCase& c = GetParam();
  TempFolder folder;
  WriteFile(folder / "QNC.CFG", CalibratedConfig);
  WriteFile(folder / "sauve", "");
  NotifySocket systemd(folder.path());
  std::vector<std::pair<std::string, std::string>> environment = {{"NOTIFY_SOCKET", systemd.path()},
                                                                   {"WATCHDOG_USEC", "2000000"}};
  if (!c.stall_after_blocks.empty()) environment.push_back({"QUARNE_TEST_STALL_AFTER_BLOCKS", c.stall_after_blocks});
  ServiceProcess service(folder.path(), ServiceArgs, environment);

  // Counting starts after the box's second of power-on; a stalled loop hangs within
  // its first block.
  const std::vector<Notification> starting = systemd.Collect(2000ms);
  ASSERT_EQ(CountHolding(starting, "READY=1"), 1) << service.Err();
  EXPECT_EQ(CountHolding(starting, "STATUS=counting on COM1 on sim:rate=100000"), 1);
  const std::vector<Notification> running = systemd.Collect(2500ms);
  if (c.fed_after_the_start) {
    EXPECT_GE(CountHolding(running, "WATCHDOG=1"), 2) << "a pet a second";
  } else {
    EXPECT_EQ(CountHolding(running, "WATCHDOG=1"), 0) << "a hung loop is not petted";
  }
  EXPECT_EQ(CountHolding(running, "READY=1"), 0);

  service.Signal(SIGTERM);
  const std::vector<Notification> stopping = systemd.Collect(3000ms, "STOPPING=1");
  const ServiceProcess::End end = service.Wait();
  EXPECT_EQ(end.exit_status, 0) << service.Err();
  EXPECT_EQ(CountHolding(stopping, "STOPPING=1"), 1) << service.Err();
  EXPECT_LT(end.cpu_seconds, end.wall_seconds / 4) << "a service must not keep a core busy";

  // The hour's count so far is in its day file, as the last line of the log says.
  const std::string err = service.Err();
  EXPECT_NE(err.find(" QUARNE 5.1 starts: COM1 on sim:rate=100000, sampling count 1270 from QNC.CFG"),
            std::string::npos)
      << err;
  static const std::regex end_line(
      R"((\d{4})-(\d\d)-(\d\d) \d\d:\d\d:\d\d stopping on request: hour (\d+) of \d{4}-\d\d-\d\d so far, (\d+) echoe?s?, written)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, end_line)) << err;
  const std::string day_file = std::string(m[3]) + std::string(m[2]) + std::string(m[1]) + ".sta";
  EXPECT_EQ(HourCount(ReadFile(folder / day_file), std::stoi(m[4])), std::string(m[5]));
}

INSTANTIATE_TEST_SUITE_P(Loops, ServiceUnderSystemd,
                         ::testing::Values(WatchdogCase{"Counting", "", true},
                                           WatchdogCase{"HungAfterABlock", "1", false}),
                         [](const auto& test) { return test.param.name; });

// The folder for a service run, with `config`, and the socket in systemd's place.
struct ServiceFolder {
  explicit ServiceFolder(const std::string& config) {
    WriteFile(folder / "QNC.CFG", config);
    WriteFile(folder / "sauve", "");
  }
  std::vector<std::pair<std::string, std::string>> Environment() const {
    return {{"NOTIFY_SOCKET", systemd.path()}, {"WATCHDOG_USEC", "2000000"}};
  }
  TempFolder folder;
  NotifySocket systemd{folder.path()};
};

TEST(Service, TheWatchdogIsFedAllThroughACalibration) {
  // At a quarter of its pulse rate the box needs about four seconds of calibration.
  ServiceFolder station(CrLf({"COM1", "     0", "10", "NO FILE", "0", "0", "GB"}));
  ServiceProcess service(station.folder.path(), {"--service", "--com", "1=sim:rate=25000"}, station.Environment());
  const std::vector<Notification> calibrating = station.systemd.Collect(20s, "READY=1");
  ASSERT_EQ(CountHolding(calibrating, "READY=1"), 1) << service.Err();
  EXPECT_GE(CountHolding(calibrating, "WATCHDOG=1"), 3) << "before READY, the calibration's own";
  service.Signal(SIGTERM);
  EXPECT_EQ(service.Wait().exit_status, 0) << service.Err();
}

TEST(Service, WaitingToCalibrateAgainIsReadyFedAndEndsOnSigtermAtOnce) {
  // A count no calibration gives fails at once: a minute's wait follows.
  ServiceFolder station(CrLf({"COM1", "1E20", "10", "NO FILE", "0", "0", "GB"}));
  ServiceProcess service(station.folder.path(), ServiceArgs, station.Environment());
  const std::vector<Notification> waiting = station.systemd.Collect(2500ms);
  EXPECT_EQ(CountHolding(waiting, "READY=1"), 1) << service.Err();
  EXPECT_EQ(CountHolding(waiting, "STATUS=calibration failed on COM1; next try in 1 min"), 1) << service.Err();
  EXPECT_GE(CountHolding(waiting, "WATCHDOG=1"), 2) << "the wait feeds the watchdog";
  const auto asked = std::chrono::steady_clock::now();
  service.Signal(SIGTERM);
  const std::vector<Notification> stopping = station.systemd.Collect(5s, "STOPPING=1");
  ASSERT_EQ(CountHolding(stopping, "STOPPING=1"), 1) << service.Err();
  EXPECT_LT(stopping.back().at - asked, 2s) << "the wait wakes on the end";
  EXPECT_EQ(service.Wait().exit_status, 0) << service.Err();
  EXPECT_NE(service.Err().find("calibration failed on COM1: QNC.CFG holds a sampling count no calibration gives"),
            std::string::npos);
}

TEST(Service, AFirstUseWithoutAnswersStopsAtOnceNamingTheOptions) {
  TempFolder folder;
  WriteFile(folder / "QNC.CFG", "*\r\n");
  WriteFile(folder / "sauve", "");
  const ProgramRun run = RunQuarne(ServiceArgs, folder.path());
  EXPECT_EQ(run.exit_status, 78);
  EXPECT_NE(run.err.find("start with --language fr|en --port N"), std::string::npos) << run.err;
  EXPECT_EQ(ReadFile(folder / "QNC.CFG"), "*\r\n");
}

// A radio's module as SoapySDR loads any other (the tests' own, with tone bursts on the
// beat note), with none of the machine's modules seen.
std::vector<std::pair<std::string, std::string>> WithTestRadio(const TempFolder& folder,
                                                               std::vector<std::pair<std::string, std::string>> more) {
  std::filesystem::create_directories(folder / "no-modules");
  more.push_back({"SOAPY_SDR_ROOT", (folder / "no-modules").string()});
  more.push_back({"SOAPY_SDR_PLUGIN_PATH", QUARNE_TEST_RADIO_DIR});
  return more;
}

TEST(ServiceRadio, ListSdrFindsARadioThroughItsModule) {
  TempFolder folder;
  const ProgramRun run = RunQuarne({"--list-sdr"}, folder.path(), WithTestRadio(folder, {}));
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_NE(run.out.find("\n  driver=quarne_test_radio,"), std::string::npos) << run.out;
}

// The module's complaints while it is looked for, through SoapySDR's logger and straight
// on standard error, are the libraries' business: --list-sdr prints its answer alone,
// and with --verbose the complaints as well.
TEST(ServiceRadio, ListSdrShowsTheLibrariesMessagesOnlyWithVerbose) {
  TempFolder folder;
  const ProgramRun quiet = RunQuarne({"--list-sdr"}, folder.path(), WithTestRadio(folder, {}));
  EXPECT_EQ(quiet.exit_status, 0) << quiet.err;
  EXPECT_EQ(quiet.err, "");
  static const std::regex answer(
      R"(SDR devices \(SoapySDR [^)]+\):\n  driver=quarne_test_radio,[^\n]*\nUse one with --com N=sdr:device=driver=NAME,freq=HZ \(quarne --help\)\.\n)");
  EXPECT_TRUE(std::regex_match(quiet.out, answer)) << quiet.out;
  const ProgramRun verbose = RunQuarne({"--list-sdr", "--verbose"}, folder.path(), WithTestRadio(folder, {}));
  EXPECT_EQ(verbose.exit_status, 0) << verbose.err;
  EXPECT_EQ(verbose.out, quiet.out);
  EXPECT_NE(verbose.err.find("[ERROR] test radio: no daemon to ask for remote radios\n"), std::string::npos)
      << verbose.err;
  EXPECT_NE(verbose.err.find("test radio: no sound server running\n"), std::string::npos) << verbose.err;
}

// Real time only checks the wiring, with wide margins: the counts are asserted on IQ
// replayed in virtual time.
TEST(ServiceRadio, ARadioThroughSoapySdrIsCalibratedOnAndItsBurstsCount) {
  ServiceFolder station(CrLf({"COM1", "     0", "10", "NO FILE", "0", "0", "GB"}));
  // At a quarter of its pulse rate the box's calibration is over before the first burst.
  const std::string source = "1=sdr:device=driver=quarne_test_radio,freq=143.049e6,read-us=4";
  ServiceProcess service(station.folder.path(), {"--service", "--com", source},
                         WithTestRadio(station.folder, station.Environment()));
  const std::vector<Notification> calibrating = station.systemd.Collect(30s, "READY=1");
  ASSERT_EQ(CountHolding(calibrating, "READY=1"), 1) << service.Err();
  station.systemd.Collect(15s);
  service.Signal(SIGTERM);
  const ServiceProcess::End end = service.Wait();
  const std::string err = service.Err();
  EXPECT_EQ(end.exit_status, 0) << err;
  EXPECT_LT(end.cpu_seconds, end.wall_seconds / 4) << "a radio at 250000 S/s must not keep a core busy";
  EXPECT_NE(err.find("quarne: SDR quarne_test_radio (Test radio): tuned 143.049000 MHz, 250000 S/s"),
            std::string::npos)
      << err;
  EXPECT_EQ(err.find("calibration failed"), std::string::npos) << err;
  EXPECT_EQ(err.find("test radio:"), std::string::npos) << "the module's complaints, held back while it is opened";
  static const std::regex end_line(R"(stopping on request: hour \d+ of \d{4}-\d\d-\d\d so far, (\d+) echoe?s?, written)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(err, m, end_line)) << err;
  EXPECT_GE(std::stoi(m[1]), 1) << err;
}

}  // namespace
}  // namespace quarne::testing
