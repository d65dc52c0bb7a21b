// Start-up to the finished main screen in the headless driver (the target is 50 ms).

#include <benchmark/benchmark.h>

#include "control/lifecycle.h"
#include "control/station_state.h"
#include "machine/backend.h"
#include "machine/graphics.h"
#include "host/headless_driver.h"

namespace quarne {
namespace {

void BM_StartUpToMainScreen(benchmark::State& bench) {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  for (auto _ : bench) {
    StationState state;
    StartStation(state);
    benchmark::DoNotOptimize(SurfacePixels());
    CloseGraph();
  }
}
BENCHMARK(BM_StartUpToMainScreen)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarne
