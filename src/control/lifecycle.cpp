#include "control/lifecycle.h"

#include <optional>

#include "acquisition/calibration.h"
#include "acquisition/sampling.h"
#include "control/acquisition_loop.h"
#include "control/calibration_retry.h"
#include "control/calibration_run.h"
#include "control/echo_logging.h"
#include "control/hour_change.h"
#include "control/network_report_output.h"
#include "control/start_answers.h"
#include "control/station_events.h"
#include "control/unattended.h"
#include "files/config_file.h"
#include "files/day_file.h"
#include "files/raw_recording.h"
#include "files/safe_file_write.h"
#include "machine/delay.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/readme_location.h"
#include "machine/runtime_error.h"
#include "station/bilingual_text.h"
#include "station/key_codes.h"
#include "screen/exit_screen.h"
#include "screen/language_screen.h"
#include "screen/main_screen.h"
#include "screen/main_screen_start.h"
#include "screen/pointer_input.h"
#include "screen/port_screen.h"
#include "control/station_state.h"

namespace quarne {

namespace {

// A stored count above this is used as it is; at or below it the run calibrates.
constexpr double CalibrationSkipLimit = 100.0;
constexpr std::int16_t DefaultThreshold = 10;

void ResetRunState(StationState& state) {
  state.block.RecalibrationRequest = false;
  state.watch.RecalibrationWatchBlocks = 0;
  state.watch.LowFluxBlocks = 0;
  state.watch.WatchingFirstCalibration = false;
  state.settings.BurstLine = 0;
  state.hour.EchoCount = 0;
  state.samples.BlockLength = 255;
  state.samples.SampleIndex = 0;
  state.samples.PreviousIndex = 0;
  // Only the stored values: the pointer itself stays where it is.
  state.input.PointerState = {320, 300, 0};
}

// The wait after the interface error screen: the key that ends it stays pending
// for the language screen of the next run.
void WaitForKeyLeftPending() {
  while (!KeyPressed() && !OrderlyEndRequested()) {
  }
}

// A failed calibration: the causes on screen, a key, then a fresh start; with nobody
// at the keyboard, a later try instead.
LifecycleStep InterfaceErrorPath(StationState& state, bool recalibration) {
  if (RunsUnattended()) return RetryCalibrationLater(state, recalibration);
  WriteConfigRequest(" ");
  state.settings.PortName = "*";
  WriteEmptyConfig();
  ShowInterfaceError(state.settings, state.input);
  WaitForKeyLeftPending();
  return LifecycleStep::RestartFromScratch;
}

// Strong echoes inside any calibration, a run's first as well as a recalibration, can
// mislead its search into a count that leaves the station deaf once they are gone:
// the blocks after it are watched for that.
void WatchCalibration(StationState& state, bool recalibration) {
  state.watch.RecalibrationWatchBlocks = RecalibrationWatchLength;
  state.watch.LowFluxBlocks = 0;
  state.watch.WatchingFirstCalibration = !recalibration;
}

// Where a calibration leads: empty when it is Done and acquisition follows.
std::optional<LifecycleStep> AfterCalibration(StationState& state, CalibrationOutcome outcome, bool recalibration) {
  switch (outcome) {
    case CalibrationOutcome::Done:
      NoteCalibrationDone(state, recalibration);
      WatchCalibration(state, recalibration);
      return std::nullopt;
    case CalibrationOutcome::Aborted:
      return LifecycleStep::ShutDown;
    case CalibrationOutcome::Failed:
      return InterfaceErrorPath(state, recalibration);
  }
  return LifecycleStep::ShutDown;
}

AcquisitionOutcome EnterAndRunAcquisition(StationState& state, AcquisitionEntry entry) {
  if (const auto early_end = EnterAcquisition(state, entry)) return *early_end;
  NoteAcquisitionUnderWay(state);
  NoteActivity(state, StationActivity::Counting);
  return RunAcquisition(state);
}

// Acquisition until it ends with anything but a Recalibrate that calibrates again.
LifecycleStep Acquire(StationState& state, AcquisitionEntry entry) {
  for (;;) {
    switch (EnterAndRunAcquisition(state, entry)) {
      case AcquisitionOutcome::Quit:
        return LifecycleStep::ShutDown;
      case AcquisitionOutcome::Restart:
        return LifecycleStep::RestartFromScratch;
      case AcquisitionOutcome::Com:
        // The hour's count so far is written, so the next run resumes it.
        WriteHourAndReports(state);
        return LifecycleStep::RestartForPort;
      case AcquisitionOutcome::Recalibrate:
        NoteActivity(state, StationActivity::Calibrating);
        if (const auto step = AfterCalibration(state, Recalibration(state), true)) return *step;
        entry = {.redraw_readout_panels = true, .after_recalibration = true};
        break;
    }
  }
}

// The port screen when the configuration names no port. Empty when a port is set.
std::optional<LifecycleStep> SettlePort(StationState& state) {
  if (IsPortName(state.settings.PortName) || AnswerPortQuestion(state)) return std::nullopt;
  state.settings.PortName = "*";
  SelectPort(state.settings, state.input);
  if (IsPortName(state.settings.PortName)) return std::nullopt;
  return state.input.KeyCode == KeyAltR ? LifecycleStep::RestartFromScratch : LifecycleStep::ShutDown;
}

}  // namespace

void StartStation(StationState& state) {
  // A rewrite cut short by a power cut or a kill leaves its temporary behind.
  RemoveStaleTemporaries();
  state.settings.Language = "}";
  OpenMainScreen();
}

LifecycleStep StartRun(StationState& state) {
  ResetRunState(state);
  ShortText raw_line;
  ReadConfig(state.settings, raw_line);
  // The language screen paints over the readout panels; acquisition repaints them.
  const bool language_screen_shown = !LanguageChosen(state.settings) && !AnswerLanguageQuestion(state);
  if (language_screen_shown) SelectLanguage(state.settings, state.input);
  DrawStatusLabel(state.settings);
  state.settings.RawRecording = RawLineMeansRecording(raw_line);
  StartHour(state);
  if (state.settings.Threshold == 0) state.settings.Threshold = DefaultThreshold;
  const auto port_step = SettlePort(state);
  StartAnswersUsed();
  if (port_step) return *port_step;
  state.settings.PortBase = PortBaseOfName(state.settings.PortName);
  NoteRunStart(state, state.settings.SamplingCount <= CalibrationSkipLimit);
  // A count no calibration can give is refused as a failed calibration is.
  if (!(state.settings.SamplingCount <= HighestCalibratedCount)) return InterfaceErrorPath(state, false);
  bool calibrated = false;
  if (state.settings.SamplingCount <= CalibrationSkipLimit) {
    NoteActivity(state, StationActivity::Calibrating);
    if (const auto step = AfterCalibration(state, FullCalibration(state), false)) return *step;
    calibrated = true;
  }
  return Acquire(state, {.redraw_readout_panels = calibrated || language_screen_shown,
                         .after_recalibration = false});
}

LifecycleStep RestartFromScratch(StationState& state) {
  WriteConfigRequest("*");
  state.input.PointerState.buttons = 0;
  state.settings.PortName = "*";
  Delay(150);
  ClearMainScreenForFreshStart();
  state.settings.PortBase = 0;
  state.settings.Language = "}";
  return LifecycleStep::StartRun;
}

LifecycleStep RestartForPort(StationState& state) {
  state.input.PointerState.buttons = 0;
  WriteConfigRequest(" ");
  ClearStatusLineForPortRestart();
  return LifecycleStep::StartRun;
}

void ShutDown(StationState& state) {
  NoteShutDown(state);
  if (state.settings.RawRecording || state.raw.RawFileHandle != nullptr) CloseRawFile(state.raw);
  CloseScreen();
  ShowExitScreen(state.settings, ReadmePath().string());
  DropInterfaceLines(state.settings);
  // An end asked from outside (window closed, signal) never loses the hour's count.
  WriteEchoLogAtExit(state, OrderlyEndRequested());
  ExitDayFileUpdate(state, OrderlyEndRequested());
  RebuildNetworkReports(state);
  FinishNetworkReports();
  FinishStationEvents(state);
  ExitProgram(0);
}

void RunLifecycle(StationState& state) {
  LifecycleStep step = LifecycleStep::StartRun;
  for (;;) {
    switch (step) {
      case LifecycleStep::StartRun:
        step = StartRun(state);
        break;
      case LifecycleStep::RestartFromScratch:
        step = RestartFromScratch(state);
        break;
      case LifecycleStep::RestartForPort:
        step = RestartForPort(state);
        break;
      case LifecycleStep::ShutDown:
        ShutDown(state);
    }
  }
}

}  // namespace quarne
