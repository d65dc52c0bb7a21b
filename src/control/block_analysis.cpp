#include "control/block_analysis.h"

#include <cstdio>
#include <span>
#include <string>

#include "acquisition/block_statistics.h"
#include "acquisition/sampling.h"
#include "control/echo_logging.h"
#include "files/raw_recording.h"
#include "machine/graphics.h"
#include "machine/trace.h"
#include "screen/distribution_panel.h"
#include "screen/hour_chart.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

constexpr std::int16_t SaturatedFlux = 255;
constexpr std::int16_t EchoBurstSetting = 2;  // the reference burst at the next start, the hour written at exit

std::span<const std::int16_t> Block(const StationState& state) {
  return std::span<const std::int16_t>(state.SampleBlock.data(), static_cast<std::size_t>(state.BlockLength));
}

void KeepStatistics(StationState& state, const BlockStatistics& stats) {
  state.Flux = stats.flux;
  state.SampleMin = stats.minimum;
  state.SampleMax = stats.maximum;
  state.Midrange = stats.midrange;
  state.Dispersion = stats.dispersion;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", state.Flux);
  state.FluxText = digits;
}

void TraceCountedEcho(const StationState& state) {
  std::string line = "echo ";
  line.append(state.DayStamp.view());
  line += " " + std::to_string(state.CurrentHour) + " " + std::to_string(state.EchoCount);
  TraceEvent(line);
}

void CountEcho(StationState& state) {
  ++state.EchoCount;
  if (TraceOpen()) TraceCountedEcho(state);
  LogEcho(state);
  if (state.RawRecording) WriteEchoIndexLine(state);
  DrawEchoCountReadout(state);
  UpdateHourBar(state);
  state.BurstSetting = EchoBurstSetting;
}

}  // namespace

void AnalyseBlock(StationState& state) {
  const BlockStatistics stats = MeasureBlock(Block(state));
  KeepStatistics(state, stats);
  const auto drawn_values = std::span(stats.value_counts).first(static_cast<std::size_t>(state.BlockLength));
  DrawDistributionPanel(drawn_values, state.Flux, state.Midrange);
  if (state.Dispersion > state.Threshold) CountEcho(state);
  DrawReadoutValues(state);
  SetColor(LightGreen);
  if (state.Flux >= SaturatedFlux) state.RecalibrationRequest = true;
  ClearSampleCounters(state);
}

}  // namespace quarne
