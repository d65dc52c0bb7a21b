#include "acquisition/block_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "acquisition/block_analysis_texts.h"
#include "files/raw_recording.h"
#include "platform/graphics.h"
#include "screen/hour_chart.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

constexpr int PanelLeft = 320, PanelTop = 110, PanelBase = 215;
constexpr std::uint16_t BarCountCap = 52;
constexpr int BarPixelsPerSample = 2;
constexpr std::int16_t SaturatedFlux = 255;
constexpr std::int16_t EchoBurstSetting = 2;  // the reference burst at the next start, the hour written at exit

constexpr int SignalLostReadoutX = 325, SignalLostReadoutY = 310;
constexpr int SignalLostTraceX = 90, SignalLostTraceY = 120;

constexpr std::uint8_t CountedStatus = 0x11;
constexpr std::uint8_t DeltaCtsOnly = 0x01;

std::span<const std::int16_t> Block(const StationState& state) {
  return std::span<const std::int16_t>(state.SampleBlock.data(), static_cast<std::size_t>(state.BlockLength));
}

void DrawDistribution(StationState& state) {
  PutImage(PanelLeft, PanelTop, Images().DistributionPanelImage);
  SetColor(Yellow);
  state.StatusTally.fill(0);
  for (const std::int16_t s : Block(state)) ++state.StatusTally[static_cast<std::uint8_t>(s)];
  for (int v = 0; v < state.BlockLength; ++v) {
    const std::uint16_t count = std::min(state.StatusTally[static_cast<std::size_t>(v)], BarCountCap);
    Line(PanelLeft + v, PanelBase, PanelLeft + v, PanelBase - BarPixelsPerSample * count);
  }
}

void ComputeFlux(StationState& state) {
  double sum = 0.0;
  for (const std::int16_t s : Block(state)) sum += s;
  state.Flux = static_cast<std::int16_t>(std::lround(sum / state.BlockLength));
  SetColor(LightRed);
  Line(PanelLeft + state.Flux, PanelBase, PanelLeft + state.Flux, PanelTop);
}

void ComputeMidrange(StationState& state) {
  SetColor(Cyan);
  state.StatusTally.fill(0);
  for (const std::int16_t s : Block(state)) state.StatusTally[static_cast<std::uint8_t>(s)] = 1;
  state.SampleMin = 255;
  state.SampleMax = 0;
  for (std::int16_t v = 0; v <= 255; ++v) {
    if (state.StatusTally[static_cast<std::size_t>(v)] == 0) continue;
    if (v < state.SampleMin) state.SampleMin = v;
    if (v > state.SampleMax) state.SampleMax = v;
  }
  state.Midrange = static_cast<std::int16_t>(state.SampleMin + (state.SampleMax - state.SampleMin + 1) / 2);
  state.Dispersion = static_cast<std::int16_t>(std::abs(state.Flux - state.Midrange));
  Line(PanelLeft + state.Midrange, PanelBase, PanelLeft + state.Midrange, PanelTop);
}

void CountEcho(StationState& state) {
  ++state.EchoCount;
  if (state.RawRecording) WriteEchoIndexLine(state);
  DrawEchoCountReadout(state);
  UpdateHourBar(state);
  state.BurstSetting = EchoBurstSetting;
}

void ShowReadouts(StationState& state) {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", state.Flux);
  state.FluxText = digits;
  DrawReadoutValues(state);
}

}  // namespace

void AnalyseBlock(StationState& state) {
  DrawDistribution(state);
  ComputeFlux(state);
  ComputeMidrange(state);
  if (state.Dispersion > state.Threshold) CountEcho(state);
  ShowReadouts(state);
  SetColor(LightGreen);
  if (state.Flux >= SaturatedFlux) state.RecalibrationRequest = true;
  state.StatusTally[DeltaCtsOnly] = 0;
  state.StatusTally[CountedStatus] = 0;
}

void SignalLostWarning(const StationState& state) {
  SetColor(LightRed);
  OutTextXY(SignalLostReadoutX, SignalLostReadoutY, InLanguage(state, SignalLostReadout));
  SetColor(LightGreen);
  SetColor(White);
  OutTextXY(SignalLostTraceX, SignalLostTraceY, InLanguage(state, SignalLostTrace));
  AlertBeep();
  SetColor(LightGreen);
}

}  // namespace quarne
