// The acquisition loop's own cost between two samples, and a block end.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "control/acquisition_loop.h"
#include "control/station_state.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/graphics.h"
#include "host/headless_driver.h"
#include "screen/main_screen.h"

namespace quarne {
namespace {

// A fresh headless machine with the main screen, acquiring on COM1; other
// benchmarks may have installed their own machine in between.
StationState& AcquiringStation() {
  static StationState state;
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  ClearDevice();
  FillScreenBlue();
  BuildMainScreen();
  state = StationState{};
  state.settings.Language = "GB";
  state.settings.PortName = "COM1";
  state.settings.PortBase = 0x3F8;
  state.settings.Threshold = 25;
  state.input.KeyCode = 32;
  SetColor(LightGreen);
  return state;
}

// A noisy signal around the middle of the range, as a calibrated station sees it.
std::int16_t NoisySample(std::uint32_t i) {
  return static_cast<std::int16_t>(117 + static_cast<int>((i * 2654435761u) >> 27));
}

// SamplingCount 0: the sample makes no register read, and its value is the tally of
// 0x11 left in place, so the pass's own work is what is measured.
void BM_AcquisitionPassWithoutReads(benchmark::State& bench) {
  StationState& state = AcquiringStation();
  state.settings.SamplingCount = 0.0;
  constexpr int PassesPerBlock = 254;  // the block never completes here
  std::uint32_t i = 0;
  for (auto _ : bench) {
    state.samples.SampleIndex = 0;
    state.samples.PreviousIndex = 0;
    for (int pass = 0; pass < PassesPerBlock; ++pass) {
      state.sampling.StatusTally[0x11] = static_cast<std::uint16_t>(NoisySample(++i));
      benchmark::DoNotOptimize(AcquisitionPass(state));
    }
  }
  bench.counters["per_pass"] =
      benchmark::Counter(PassesPerBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AcquisitionPassWithoutReads);

void BM_BlockEndWithoutChangeOfHour(benchmark::State& bench) {
  StationState& state = AcquiringStation();
  state.settings.ClockPollBlocks = 0;  // the clock read at every block
  state.hour.CurrentHour = GetTime().hour;
  state.hour.ClockHour = state.hour.CurrentHour;
  for (std::uint32_t i = 0; i < SampleBlockCapacity; ++i) state.samples.SampleBlock[i] = NoisySample(i);
  for (auto _ : bench) {
    state.samples.SampleIndex = state.samples.BlockLength;
    benchmark::DoNotOptimize(BlockEnd(state));
  }
}
BENCHMARK(BM_BlockEndWithoutChangeOfHour)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarne
