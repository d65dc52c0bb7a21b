#include "control/unattended.h"

#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "control/calibration_retry.h"
#include "control/echo_outputs.h"
#include "host/service_supervision.h"
#include "machine/orderly_end.h"
#include "machine/runtime_error.h"

namespace quarne {

namespace {

// For the watchdog's test only: after this many blocks the loop hangs, as a stuck
// device read would hang it, until an orderly end.
constexpr const char* StallVariable = "QUARNE_TEST_STALL_AFTER_BLOCKS";

struct Unattended {
  bool on = false;
  long blocks = 0;
  long stall_after_blocks = -1;  // -1: never
};

Unattended& Current() {
  static Unattended unattended;
  return unattended;
}

long StallAfterBlocks() {
  const char* text = std::getenv(StallVariable);
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long blocks = std::strtol(text, &end, 10);
  return *end == '\0' && blocks >= 0 ? blocks : -1;
}

void HangUntilOrderlyEnd() {
  while (!OrderlyEndRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

// A file error ends the process: its line goes to the log before it.
void LogBeforeRunTimeError(int code, std::string_view file) {
  LogFileError(code, file);
  NotifyStatus("stopped: Runtime error " + std::to_string(code) + ": " + std::string(RunTimeErrorText(code)));
}

std::string CountingStatus(const StationState& state) {
  return "counting on " + PortWithSource(state.settings.PortName);
}

// The service log and the watchdog: the block's news, the hour that ended.
class ServiceLogOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    NoteBlockEnd(state, {.echo_counted = result.HasEcho(), .pulse_seen = !result.signal_lost});
  }
  void OnHourWritten(StationState& state, HourWritten written) override {
    if (written.hour_ended) NoteHourCounted(state);
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeServiceLogOutput() { return std::make_unique<ServiceLogOutput>(); }

void StartUnattended(const UnattendedSetup& setup) {
  Unattended& unattended = Current();
  unattended = Unattended{};
  unattended.on = true;
  unattended.stall_after_blocks = StallAfterBlocks();
  StartStationLog({setup.sources, setup.silence_hours});
  StartSupervision();
  SetRunTimeErrorHook(LogBeforeRunTimeError);
  NotifyStatus("starting");
}

bool RunsUnattended() { return Current().on; }

void NoteRunStart(const StationState& state, bool calibrates) {
  if (!RunsUnattended()) return;
  LogRunStart(state, calibrates);
  if (calibrates) NotifyStatus("calibrating on " + PortWithSource(state.settings.PortName));
}

void NoteCalibrationDone(const StationState& state, bool recalibration) {
  if (!RunsUnattended()) return;
  CalibrationSucceeded();
  LogCalibrationDone(state, recalibration);
}

void NoteAcquisitionUnderWay(const StationState& state) {
  if (!RunsUnattended()) return;
  LogAcquisitionUnderWay();
  NotifyReady(CountingStatus(state));
  PetWatchdog();
}

void NoteBlockEnd(const StationState& state, BlockSeen seen) {
  Unattended& unattended = Current();
  if (!unattended.on) return;
  LogBlockEnd(state, seen);
  if (++unattended.blocks == unattended.stall_after_blocks) HangUntilOrderlyEnd();
  PetWatchdog();
}

void NoteHourCounted(const StationState& state) {
  if (!RunsUnattended()) return;
  LogHourCounted(state);
  NotifyStatus(CountingStatus(state) + "; hour " + std::to_string(state.hour.CurrentHour) + ": " +
               Counted(state.hour.EchoCount, "echo", "echoes"));
}

void NoteShutDown(const StationState& state) {
  if (!RunsUnattended()) return;
  const bool asked_from_outside = OrderlyEndRequested();
  NotifyStopping(asked_from_outside ? "stopping on request" : "stopping");
  LogEnd(state, asked_from_outside);
}

}  // namespace quarne
