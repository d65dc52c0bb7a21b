#include "control/echo_logging.h"

#include "control/echo_outputs.h"
#include "control/event_counting.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "files/day_file.h"
#include "files/echo_log.h"
#include "files/safe_file_write.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/trace.h"

namespace quarne {

namespace {

// Room for the echoes of an hour far livelier than any sky: counting one never allocates.
constexpr std::size_t RunningHourCapacity = 8192;

struct EchoLogState {
  bool on = false;
  std::string day_stamp;            // the day `text` is the log of; empty before the first hour start
  std::string text;                 // the whole log as it is written
  bool file_behind = false;         // the last rewrite of `text` failed
  std::vector<EchoRecord> running;  // counted since the last rewrite
};

EchoLogState& Log() {
  static EchoLogState log;
  return log;
}

// The log is the observer's, not the count: a file that cannot be written is said,
// and the station goes on counting.
void Tell(const FileWriteOutcome& outcome) {
  if (outcome.written) return;
  const std::string line = "echo log not written: " + outcome.message;
  std::fprintf(stderr, "quarne: %s\n", line.c_str());
  TraceEvent(line);
}

WallClockInstant SecondsBefore(WallClockInstant instant, double seconds) {
  const auto back = static_cast<std::int64_t>(std::llround(seconds * 1e9));
  std::int64_t nanoseconds = static_cast<std::int64_t>(instant.nanoseconds) - back % 1'000'000'000;
  std::int64_t whole = instant.seconds - back / 1'000'000'000;
  if (nanoseconds < 0) {
    nanoseconds += 1'000'000'000;
    --whole;
  }
  return {whole, static_cast<std::int32_t>(nanoseconds)};
}

void Keep(EchoLogState& log, std::string_view day_stamp, ResumedEchoLog resumed) {
  Tell(resumed.written);
  log.day_stamp = std::string(day_stamp);
  log.text = std::move(resumed.text);
  if (ChosenCountingRule() == CountingRule::Events) UseEventLogHeader(log.text);
  log.file_behind = !resumed.written.written;
}

class EchoLogOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    for (std::size_t echo = 0; echo < result.echo_count; ++echo) {
      if (result.sample_period_s > 0.0)
        LogEventEcho(state, result, result.echoes[echo]);
      else
        LogEcho(state);
    }
  }
  // Before the day file, so that a stop loses the same hour from both.
  void OnHourWritten(StationState& state, HourWritten) override { WriteEchoLog(state); }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeEchoLogOutput() { return std::make_unique<EchoLogOutput>(); }

void StartEchoLog(bool on) {
  EchoLogState& log = Log();
  log = EchoLogState{};
  log.on = on;
  if (on) log.running.reserve(RunningHourCapacity);
  Tell(SettleLastDayEchoLog());
}

bool EchoLogOn() { return Log().on; }

void StartEchoLogHour(const StationState& state) {
  EchoLogState& log = Log();
  log.running.clear();
  if (!log.on || log.day_stamp == state.DayStamp.view()) return;
  Keep(log, state.DayStamp.view(), ResumeEchoLog(state.DayStamp.view(), ReadDayCounts(state.HourCountFile.view())));
}

void LogEcho(const StationState& state) {
  EchoLogState& log = Log();
  if (!log.on) return;
  EchoRecord record;
  record.at = Backend().WallClock();
  record.flux = state.Flux;
  record.dispersion = state.Dispersion;
  record.peak = state.SampleMax;
  record.threshold = state.Threshold;
  log.running.push_back(record);
}

void LogEventEcho(const StationState& state, const BlockResult& result, const BlockEcho& echo) {
  EchoLogState& log = Log();
  if (!log.on) return;
  const WallClockInstant block_end = Backend().WallClock();
  const double period = result.sample_period_s;
  EchoRecord record;
  record.at = block_end;
  record.flux = state.Flux;
  record.dispersion = state.Dispersion;
  record.peak = echo.peak;
  record.threshold = state.Threshold;
  record.has_event_columns = true;
  record.event.start = SecondsBefore(block_end, period * (state.BlockLength - echo.start));
  record.event.duration_s = period * (echo.end - echo.start);
  record.event.kind = EchoKindName(echo.kind);
  log.running.push_back(record);
}

void WriteEchoLog(const StationState& state) {
  EchoLogState& log = Log();
  if (!log.on || log.day_stamp != state.DayStamp.view()) return;
  if (log.running.empty() && !log.file_behind) return;
  for (const EchoRecord& echo : log.running) AppendEchoLine(log.text, echo, CurrentClockZone());
  log.running.clear();
  const FileWriteOutcome outcome = ReplaceFileReporting(EchoLogName(log.day_stamp), log.text);
  Tell(outcome);
  log.file_behind = !outcome.written;
}

void WriteEchoLogAtExit(const StationState& state, bool always_write) {
  if (ExitWritesDayFile(state, always_write)) WriteEchoLog(state);
}

void ResetEchoLog(const StationState& state) {
  EchoLogState& log = Log();
  log.running.clear();
  ResumedEchoLog fresh = StartEchoLogAfresh(state.DayStamp.view(), log.on);
  if (log.on) {
    Keep(log, state.DayStamp.view(), std::move(fresh));
  } else {
    Tell(fresh.written);
  }
}

}  // namespace quarne
