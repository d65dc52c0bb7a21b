// What one sample costs, at the smallest and the largest sampling counts the
// calibration uses, on each box: it should no longer grow with the count.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>

#include "acquisition/sampling.h"
#include "bench_boxes.h"
#include "host/headless_driver.h"
#include "machine/backend.h"
#include "machine/serial_port.h"

namespace quarne {
namespace {

using bench::BoxKind;

constexpr double FewReads = 1000, MostReads = 60000;

// Samples of the two counts in turn, so that a busy machine slows both alike: the
// counter `ratio` is a 60,000-read sample's time over a 1,000-read one's.
void SampleCost(benchmark::State& bench, BoxKind kind) {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  InstallSerialBackend(1, bench::MakeBox(kind));
  WriteModemControl(Com1Base, 3);
  StationState state;
  state.settings.PortBase = Com1Base;
  using Clock = std::chrono::steady_clock;
  Clock::duration few{}, most{};
  for (auto _ : bench) {
    for (const double count : {FewReads, MostReads}) {
      state.settings.SamplingCount = count;
      const auto start = Clock::now();
      benchmark::DoNotOptimize(TakeSample(state.settings, state.sampling));
      (count == FewReads ? few : most) += Clock::now() - start;
      ClearSampleCounters(state.sampling);
    }
  }
  const auto samples = static_cast<double>(bench.iterations());
  bench.counters["ns_1000_reads"] = std::chrono::duration<double, std::nano>(few).count() / samples;
  bench.counters["ns_60000_reads"] = std::chrono::duration<double, std::nano>(most).count() / samples;
  bench.counters["ratio"] = std::chrono::duration<double>(most) / std::chrono::duration<double>(few);
  RemoveSerialBackends();
}

void BM_SampleCost_Sim(benchmark::State& bench) { SampleCost(bench, BoxKind::Sim); }
void BM_SampleCost_Wav8k(benchmark::State& bench) { SampleCost(bench, BoxKind::Wav8k); }
void BM_SampleCost_Wav48k(benchmark::State& bench) { SampleCost(bench, BoxKind::Wav48k); }
void BM_SampleCost_AudioCaptureTimeline(benchmark::State& bench) { SampleCost(bench, BoxKind::CaptureTimeline); }
BENCHMARK(BM_SampleCost_Sim)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleCost_Wav8k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleCost_Wav48k)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleCost_AudioCaptureTimeline)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarne
