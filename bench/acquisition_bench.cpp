// A sample against a bare loop over the same backend's single reads (in bulk it
// should cost a small share of them), and the analysis of one block by each counting
// rule.

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "control/block_analysis.h"
#include "control/event_counting.h"
#include "acquisition/sampling.h"
#include "machine/backend.h"
#include "machine/graphics.h"
#include "host/headless_driver.h"
#include "boxes/serial_msr_file.h"
#include "machine/serial_port.h"
#include "boxes/sim_box.h"
#include "screen/main_screen.h"

namespace quarne {
namespace {

constexpr double ReadsPerSample = 12000;

void StartHeadlessMachine() {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
}

// COM1 with the backend under test, powered.
SerialPortBackend& InstallPort(bool simulated) {
  StartHeadlessMachine();
  std::unique_ptr<SerialPortBackend> port;
  if (simulated) {
    port = std::make_unique<SimBox>(SimBoxSettings{});
  } else {
    port = std::make_unique<MsrFilePort>(std::string("\x11\x10\x10\x00\x00\x11\x10\x00", 8));
  }
  SerialPortBackend& installed = *port;
  InstallSerialBackend(1, std::move(port));
  WriteModemControl(Com1Base, 3);
  return installed;
}

void TakeSampleReads(benchmark::State& bench, bool simulated) {
  InstallPort(simulated);
  StationState state;
  state.settings.PortBase = Com1Base;
  state.settings.SamplingCount = ReadsPerSample;
  for (auto _ : bench) {
    benchmark::DoNotOptimize(TakeSample(state.settings, state.sampling));
    state.sampling.StatusTally[0x01] = 0;
    state.sampling.StatusTally[0x11] = 0;
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(ReadsPerSample));
  RemoveSerialBackends();
}

void BareReads(benchmark::State& bench, bool simulated) {
  SerialPortBackend& port = InstallPort(simulated);
  for (auto _ : bench) {
    for (int i = 0; i < static_cast<int>(ReadsPerSample); ++i) {
      std::uint8_t status = port.ReadModemStatus();
      benchmark::DoNotOptimize(status);
    }
  }
  bench.SetItemsProcessed(bench.iterations() * static_cast<std::int64_t>(ReadsPerSample));
  RemoveSerialBackends();
}

void BM_TakeSample_Msr(benchmark::State& bench) { TakeSampleReads(bench, false); }
void BM_BareReads_Msr(benchmark::State& bench) { BareReads(bench, false); }
void BM_TakeSample_Sim(benchmark::State& bench) { TakeSampleReads(bench, true); }
void BM_BareReads_Sim(benchmark::State& bench) { BareReads(bench, true); }
BENCHMARK(BM_BareReads_Msr);
BENCHMARK(BM_TakeSample_Msr);
BENCHMARK(BM_BareReads_Sim);
BENCHMARK(BM_TakeSample_Sim);

// The two loops in turn, sample by sample, so that a busy machine slows both alike:
// the counter `ratio` is TakeSample's time per read over the bare loop's.
void TakeSampleOverBareReads(benchmark::State& bench, bool simulated) {
  SerialPortBackend& port = InstallPort(simulated);
  StationState state;
  state.settings.PortBase = Com1Base;
  state.settings.SamplingCount = ReadsPerSample;
  using Clock = std::chrono::steady_clock;
  Clock::duration bare{}, sampling{};
  for (auto _ : bench) {
    const auto start = Clock::now();
    for (int i = 0; i < static_cast<int>(ReadsPerSample); ++i) {
      std::uint8_t status = port.ReadModemStatus();
      benchmark::DoNotOptimize(status);
    }
    const auto middle = Clock::now();
    benchmark::DoNotOptimize(TakeSample(state.settings, state.sampling));
    state.sampling.StatusTally[0x01] = 0;
    state.sampling.StatusTally[0x11] = 0;
    const auto end = Clock::now();
    bare += middle - start;
    sampling += end - middle;
  }
  const double reads = static_cast<double>(bench.iterations()) * ReadsPerSample;
  bench.counters["bare_ns_per_read"] = std::chrono::duration<double, std::nano>(bare).count() / reads;
  bench.counters["sample_ns_per_read"] = std::chrono::duration<double, std::nano>(sampling).count() / reads;
  bench.counters["ratio"] = std::chrono::duration<double>(sampling) / std::chrono::duration<double>(bare);
  RemoveSerialBackends();
}
void BM_TakeSampleOverBareReads_Msr(benchmark::State& bench) { TakeSampleOverBareReads(bench, false); }
void BM_TakeSampleOverBareReads_Sim(benchmark::State& bench) { TakeSampleOverBareReads(bench, true); }
BENCHMARK(BM_TakeSampleOverBareReads_Msr);
BENCHMARK(BM_TakeSampleOverBareReads_Sim);

// A noisy block around the reference level with one brief excursion, at a threshold
// that counts no echo (the echo's own work is file and chart drawing, not analysis).
// The event rule follows every sample of every block in turn: `per_sample` is what
// a sample adds to the station's pass.
void AnalyseBlockBy(benchmark::State& bench, CountingRule rule) {
  StartHeadlessMachine();
  BuildMainScreen();
  SetCountingRule(rule);
  RestartEventCounting();
  StationState state;
  state.settings.Threshold = 25;
  std::uint32_t noise = 12345;
  for (std::int16_t& s : state.samples.SampleBlock) {
    noise = noise * 1103515245u + 12345u;
    s = static_cast<std::int16_t>(115 + (noise >> 16) % 25);
  }
  state.samples.SampleBlock[100] = 170;
  for (auto _ : bench) {
    AnalyseBlock(state);
    benchmark::DoNotOptimize(state.block.Dispersion);
  }
  bench.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.samples.BlockLength),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
  SetCountingRule(CountingRule::Blocks);
}
void BM_AnalyseBlock(benchmark::State& bench) { AnalyseBlockBy(bench, CountingRule::Blocks); }
void BM_AnalyseBlockByEvents(benchmark::State& bench) { AnalyseBlockBy(bench, CountingRule::Events); }
BENCHMARK(BM_AnalyseBlock)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AnalyseBlockByEvents)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarne
