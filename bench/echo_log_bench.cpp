// What counting an echo costs the echo log: its record added to the running hour's,
// with no file touched (the hour's 1000 echoes, then the hour start that drops them).

#include <benchmark/benchmark.h>

#include "control/echo_logging.h"
#include "host/headless_driver.h"
#include "machine/backend.h"
#include "control/station_state.h"

namespace quarne {
namespace {

constexpr int EchoesPerHour = 1000;

void BM_LogEcho(benchmark::State& bench) {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  StartEchoLog(true);
  StationState state;  // no day open: the hour start only drops the records
  state.block.Flux = 140;
  state.block.Dispersion = 17;
  state.block.SampleMax = 213;
  state.settings.Threshold = 10;
  for (auto _ : bench) {
    for (int echo = 0; echo < EchoesPerHour; ++echo) LogEcho(state);
    StartEchoLogHour(state);
  }
  bench.SetItemsProcessed(bench.iterations() * EchoesPerHour);
  StartEchoLog(false);
}
BENCHMARK(BM_LogEcho)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarne
