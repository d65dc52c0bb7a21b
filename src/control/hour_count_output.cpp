// The hour's count: EchoCount grows by each echo, and the day file with the reports
// made from it are written with the hour.

#include <string>

#include "control/echo_outputs.h"
#include "control/network_report_output.h"
#include "files/day_file.h"
#include "files/monthly_report.h"
#include "machine/trace.h"

namespace quarne {

namespace {

// What a counted echo sets the burst line to: the reference burst at the next start,
// and the hour written even at a quit by key.
constexpr std::int16_t BurstLineAfterEcho = 2;

void TraceCountedEcho(const StationState& state) {
  std::string line = "echo ";
  line.append(state.day.DayStamp.view());
  line += " " + std::to_string(state.hour.CurrentHour) + " " + std::to_string(state.hour.EchoCount);
  TraceEvent(line);
}

// What the event rule set aside, in the hour it would have counted in.
void TraceSetAside(const StationState& state, EchoKind kind) {
  std::string line = "set-aside ";
  line.append(state.day.DayStamp.view());
  line += " " + std::to_string(state.hour.CurrentHour) + " ";
  line += EchoKindName(kind);
  TraceEvent(line);
}

class HourCountOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    for (std::size_t echo = 0; echo < result.echo_count; ++echo) {
      if (!Counted(result.echoes[echo].kind)) {
        if (TraceOpen()) TraceSetAside(state, result.echoes[echo].kind);
        continue;
      }
      ++state.hour.EchoCount;
      if (TraceOpen()) TraceCountedEcho(state);
    }
    if (result.HasEcho()) state.settings.BurstLine = BurstLineAfterEcho;
  }
  void OnHourWritten(StationState& state, HourWritten written) override {
    const DayCounts counts = WriteCountToDayFile(state.day, state.hour);
    if (written.hour_ended) state.hour.ClosedHourDay = DayCountsWritten{state.day.DayFile, counts};
    BuildMonthlyReportsAfterWriting(state.day);
    RebuildNetworkReports(state);
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeHourCountOutput() { return std::make_unique<HourCountOutput>(); }

}  // namespace quarne
