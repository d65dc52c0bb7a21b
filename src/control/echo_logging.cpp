#include "control/echo_logging.h"

#include "control/echo_outputs.h"
#include "control/event_counting.h"

#include <cmath>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "control/hour_change.h"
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
// Earlier days whose log a full disk keeps back: a week, then the oldest is dropped.
constexpr std::size_t MostDaysHeldBack = 7;

// One day's log as the station means the file to be.
struct DayLog {
  std::string day_stamp;      // empty before the first hour start
  std::string text;           // the whole log as it is written
  bool behind = false;        // the last rewrite of `text` failed
  std::size_t unwritten = 0;  // echo lines of `text` the file lacks
};

struct EchoLogState {
  bool on = false;
  DayLog today;
  std::deque<DayLog> held_back;     // earlier days not written yet, the oldest first
  std::vector<EchoRecord> running;  // counted since the last rewrite
};

EchoLogState& Log() {
  static EchoLogState log;
  return log;
}

void Say(const std::string& line) {
  std::fprintf(stderr, "quarne: %s\n", line.c_str());
  TraceEvent(line);
}

std::string Lines(std::size_t count) { return std::to_string(count) + (count == 1 ? " line" : " lines"); }

// The log is the observer's, not the count: a file that cannot be written is said,
// and the station goes on counting.
void Tell(const FileWriteOutcome& outcome) {
  if (!outcome.written) Say("echo log not written: " + outcome.message);
}

// The day's file rewritten with its text; its lines stay held until that succeeds.
void Rewrite(DayLog& day) {
  const FileWriteOutcome outcome = ReplaceFileReporting(EchoLogName(day.day_stamp), day.text);
  Tell(outcome);
  day.behind = !outcome.written;
  if (outcome.written) day.unwritten = 0;
}

void RewriteHeldBack(EchoLogState& log) {
  for (DayLog& day : log.held_back) Rewrite(day);
  std::erase_if(log.held_back, [](const DayLog& day) { return !day.behind; });
}

// A day ends with lines its file lacks: its log waits for room with the days before it.
void HoldBack(EchoLogState& log, DayLog day) {
  log.held_back.push_back(std::move(day));
  while (log.held_back.size() > MostDaysHeldBack) {
    const DayLog& oldest = log.held_back.front();
    Say("echo log: " + Lines(oldest.unwritten) + " of " + EchoLogName(oldest.day_stamp) +
        " dropped, never written: " + std::to_string(MostDaysHeldBack) + " later days wait already");
    log.held_back.pop_front();
  }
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
  if (log.today.unwritten > 0 && log.today.day_stamp != day_stamp) HoldBack(log, std::move(log.today));
  log.today = DayLog{std::string(day_stamp), std::move(resumed.text), !resumed.written.written, 0};
  if (ChosenCountingRule() == CountingRule::Events) UseEventLogHeader(log.today.text);
}

void SayLost(const DayLog& day, const FileWriteOutcome& outcome) {
  const std::string lost = day.unwritten == 0 ? "" : "; its " + Lines(day.unwritten) + " not written are lost";
  Say("echo log not written at the end: " + outcome.message + lost);
}

// At the end there is no later chance: what still cannot be written is said lost.
void RewriteAtTheEnd(DayLog& day) {
  const FileWriteOutcome outcome = ReplaceFileReporting(EchoLogName(day.day_stamp), day.text);
  if (!outcome.written) SayLost(day, outcome);
  day.behind = !outcome.written;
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
  if (!log.on || log.today.day_stamp == state.day.DayStamp.view()) return;
  Keep(log, state.day.DayStamp.view(),
       ResumeEchoLog(state.day.DayStamp.view(), ReadDayCounts(state.day.DayFile.view())));
}

void LogEcho(const StationState& state) {
  EchoLogState& log = Log();
  if (!log.on) return;
  EchoRecord record;
  record.at = Backend().WallClock();
  record.flux = state.block.Flux;
  record.dispersion = state.block.Dispersion;
  record.peak = state.block.SampleMax;
  record.threshold = state.settings.Threshold;
  log.running.push_back(record);
}

void LogEventEcho(const StationState& state, const BlockResult& result, const BlockEcho& echo) {
  EchoLogState& log = Log();
  if (!log.on) return;
  const WallClockInstant block_end = Backend().WallClock();
  const double period = result.sample_period_s;
  EchoRecord record;
  record.at = block_end;
  record.flux = state.block.Flux;
  record.dispersion = state.block.Dispersion;
  record.peak = echo.peak;
  record.threshold = state.settings.Threshold;
  record.has_event_columns = true;
  record.event.start = SecondsBefore(block_end, period * (state.samples.BlockLength - echo.start));
  record.event.duration_s = period * (echo.end - echo.start);
  record.event.kind = EchoKindName(echo.kind);
  log.running.push_back(record);
}

void WriteEchoLog(const StationState& state) {
  EchoLogState& log = Log();
  if (!log.on) return;
  RewriteHeldBack(log);
  DayLog& today = log.today;
  if (today.day_stamp != state.day.DayStamp.view()) return;
  if (log.running.empty() && !today.behind) return;
  for (const EchoRecord& echo : log.running) AppendEchoLine(today.text, echo, CurrentClockZone());
  today.unwritten += log.running.size();
  log.running.clear();
  Rewrite(today);
}

void WriteEchoLogAtExit(const StationState& state, bool always_write) {
  EchoLogState& log = Log();
  if (!log.on) return;
  // The running hour goes as its count does; the hours the day file counted go all the same.
  if (!ExitWritesDayFile(state, always_write)) log.running.clear();
  if (log.today.day_stamp == state.day.DayStamp.view() && !log.running.empty()) {
    for (const EchoRecord& echo : log.running) AppendEchoLine(log.today.text, echo, CurrentClockZone());
    log.today.unwritten += log.running.size();
    log.today.behind = true;
    log.running.clear();
  }
  for (DayLog& day : log.held_back) RewriteAtTheEnd(day);
  log.held_back.clear();
  if (log.today.behind) RewriteAtTheEnd(log.today);
}

void ResetEchoLog(const StationState& state) {
  EchoLogState& log = Log();
  log.running.clear();
  ResumedEchoLog fresh = StartEchoLogAfresh(state.day.DayStamp.view(), log.on);
  if (log.on) {
    Keep(log, state.day.DayStamp.view(), std::move(fresh));
  } else {
    Tell(fresh.written);
  }
}

}  // namespace quarne
