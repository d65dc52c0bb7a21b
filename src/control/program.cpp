#include "control/program.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include "control/echo_logging.h"
#include "control/event_counting.h"
#include "control/lifecycle.h"
#include "control/network_report_output.h"
#include "control/program_options.h"
#include "control/start_answers.h"
#include "control/station_events.h"
#include "control/status_page_start.h"
#include "control/unattended.h"
#include "files/clock_change.h"
#include "files/station_record_file.h"
#include "control/station_state.h"
#include "boxes/audio_capture.h"
#include "boxes/sdr_plugin.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/input_file.h"
#include "host/headless_driver.h"
#include "machine/orderly_end.h"
#include "machine/runtime_error.h"
#include "boxes/library_messages.h"
#include "boxes/serial_backends.h"
#include "machine/serial_port.h"
#include "machine/trace.h"
#include "host/service_backend.h"
#include "host/window_backend.h"

namespace quarne {

namespace {

void PrintProblem(const std::string& message) { std::fprintf(stderr, "quarne: %s\n", message.c_str()); }

std::optional<std::vector<ScriptEvent>> ReadScript(const std::string& path) {
  if (path.empty()) return std::vector<ScriptEvent>{};
  std::string problem;
  // A script is a few lines of keys and times; a megabyte is far more than any needs.
  const std::optional<std::string> text = ReadRegularFile(path, std::size_t{1} << 20, "a script may hold", problem);
  if (!text) {
    PrintProblem("cannot read the script " + path + ": " + problem);
    return std::nullopt;
  }
  std::string error;
  auto script = ParseScript(*text, error);
  if (!script) PrintProblem("script " + path + ", " + error);
  return script;
}

bool InstallPlatformBackend(const ProgramOptions& options, std::vector<ScriptEvent> script) {
  if (options.headless) {
    HeadlessOptions headless;
    headless.script = std::move(script);
    headless.start_local = options.start_time.value_or(std::time(nullptr));
    InstallBackend(MakeHeadlessBackend(std::move(headless)));
    return true;
  }
  if (options.service) {
    InstallBackend(MakeServiceBackend());
    return true;
  }
  WindowOptions window;
  window.scale = options.scale;
  std::string error;
  auto backend = MakeWindowBackend(window, error);
  if (!backend) {
    PrintProblem("no window could be opened (" + error + "); run with --headless to do without a display");
    return false;
  }
  InstallBackend(std::move(backend));
  return true;
}

// Each port's source: as given, or the port's serial device.
std::array<std::string, 4> PortSources(const ProgramOptions& options) {
  std::array<std::string, 4> sources = options.com_sources;
  for (std::size_t i = 0; i < sources.size(); ++i)
    if (sources[i].empty()) sources[i] = "/dev/ttyS" + std::to_string(i);
  return sources;
}

bool InstallSerialBackends(const ProgramOptions& options) {
  const std::array<std::string, 4> sources = PortSources(options);
  for (int com_number = 1; com_number <= 4; ++com_number) {
    const std::string& source = sources[static_cast<std::size_t>(com_number - 1)];
    std::string error;
    auto backend = MakeSerialBackend(com_number, source, error);
    if (!backend) {
      PrintProblem("--com " + std::to_string(com_number) + "=" + source + ": " + error);
      return false;
    }
    InstallSerialBackend(com_number, std::move(backend));
  }
  return true;
}

// The answers to a first use's questions, from the options or the station record. With
// nobody at the keyboard, a start that would still ask one is refused: false, after
// one line that names what to give.
bool SettleStartAnswers(const ProgramOptions& options) {
  const StationRecord* record = NetworkStationRecord();
  const StartAnswers answers = StartAnswersOf(options.language, options.port, record);
  SetStartAnswers(answers, options.unattended);
  if (!options.unattended) return true;
  if (const std::string missing = MissingStartAnswers(answers); !missing.empty()) {
    PrintProblem(missing);
    return false;
  }
  const int silence_hours = record ? record->silence_hours.value_or(DefaultSilenceHours) : DefaultSilenceHours;
  StartUnattended({PortSources(options), silence_hours});
  return true;
}

// The command line's --utc holds whatever the station record says. A record that does
// not read whole never changes the clock: a change would set the running day aside.
ClockZone CountingClock(bool utc_option, const RecordAtStart& record) {
  if (utc_option || record.asks_utc) return ClockZone::Universal;
  return record.problem.empty() ? ClockZone::Local : RecordedClockZone();
}

int StopBeforeStartUp(int exit_status) {
  Backend().Shutdown();
  CloseTrace();
  return exit_status;
}

}  // namespace

int RunProgram(int argc, char** argv) {
  std::string error;
  const auto options = ParseProgramOptions(argc, argv, error);
  if (!options) {
    PrintProblem(error + " (see quarne --help)");
    return UsageExitStatus;
  }
  if (options->help) {
    std::fputs(ProgramUsage().c_str(), stdout);
    return 0;
  }
  if (options->version) {
    std::fputs(ProgramVersion().c_str(), stdout);
    return 0;
  }
  SetLibraryMessagesShown(options->verbose);
  if (options->list_audio) return ListAudioCaptureDevices();
  if (options->list_sdr) return ListSdrDevicesWithPlugin();

  auto script = ReadScript(options->script_path);
  if (!script) return UsageExitStatus;
  if (!InstallPlatformBackend(*options, std::move(*script))) return NoDisplayExitStatus;
  if (!options->trace_path.empty()) OpenTrace(options->trace_path.c_str());
  if (!InstallSerialBackends(*options)) return StopBeforeStartUp(UsageExitStatus);
  if (options->per_read_samples) SetSampleReads(SampleReads::OneByOne);
  InstallOrderlyEndSignals();
  const RecordAtStart record = StartNetworkReports();
  if (!record.problem.empty() && options->unattended) {
    PrintProblem(record.problem + "; the station does not start unattended on a record it cannot read: mend " +
                 std::string(StationRecordFileName) + ", then start it again");
    return StopBeforeStartUp(ConfigExitStatus);
  }
  SetClockZone(CountingClock(options->utc, record));
  StartStationEvents(NetworkStationRecord());
  TellRecordProblem(CurrentClockZone(), options->utc);
  StartEchoLog(options->echo_log || RecordAsksEchoLog());
  const StationRecord* station_record = NetworkStationRecord();
  SetCountingRule(options->counting.value_or(
      station_record ? station_record->counting.value_or(CountingRule::Blocks) : CountingRule::Blocks));
  if (!SettleStartAnswers(*options)) return StopBeforeStartUp(ConfigExitStatus);
  if (options->http) StartStatusPage(*options->http);

  static StationState state;
  StartStation(state);
  RunLifecycle(state);
}

}  // namespace quarne
