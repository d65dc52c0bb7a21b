// The status page's costs: the loop's publication at a block end (unwatched, and with
// the screen copied), and requests served to a loopback client.

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/snapshot_publication.h"
#include "host/headless_driver.h"
#include "machine/backend.h"
#include "machine/graphics.h"
#include "screen/main_screen.h"
#include "status_page/status_server.h"

namespace quarne {
namespace {

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// A station in its running hour, as a block end finds it, on the main screen.
StationState RunningStation() {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  BuildMainScreen();
  StationState state;
  state.settings.PortName = "COM1";
  state.day.DayStamp = "22122026";
  state.day.DayFile = "22122026.sta";
  state.day.MonthlyReport = "RMOB1226.txt";
  state.hour.CurrentHour = 18;
  state.hour.EchoCount = 37;
  state.settings.SamplingCount = 12566;
  state.settings.Threshold = 10;
  state.block.FluxText = "127";
  state.block.Midrange = 127;
  DayCounts day{};
  for (int hour = 0; hour < 18; ++hour) day.hours[static_cast<std::size_t>(hour)].count = 20 + hour;
  for (int hour = 18; hour < HoursPerDay; ++hour) day.hours[static_cast<std::size_t>(hour)].unknown = true;
  NoteDayCounts(day);
  return state;
}

// What a block end finds changed on the screen: the trace panel cleared and drawn
// again, the distribution panel and the readouts beside it.
void DrawABlock(int block) {
  SetFillPattern(SolidFill, block & 0x0F);
  Bar(30, 100, 285, 356);
  Bar(320, 110, 575, 215);
  Bar(420, 245, 465, 275);
}

void BM_SnapshotPublication_Unwatched(benchmark::State& bench) {
  StationState state = RunningStation();
  const auto board = std::make_shared<SnapshotBoard>();
  PublishOn(board);
  PublishSnapshot(state);  // the first copy of the screen, made once
  for (auto _ : bench) {
    ++state.hour.EchoCount;
    PutPixel(100, 200, state.hour.EchoCount & 0x0F);  // the screen changes at every block
    PublishSnapshot(state);
  }
  PublishOn(nullptr);
}
BENCHMARK(BM_SnapshotPublication_Unwatched);

// Watched, the screen is copied at every block end: what changed, or (`whole`) a screen
// changed all over, as at a change of language.
void ScreenWatched(benchmark::State& bench, bool whole, bool cold_caches) {
  StationState state = RunningStation();
  const auto board = std::make_shared<SnapshotBoard>();
  PublishOn(board);
  // Caches filled by something else between two block ends, as hours of other work leave them.
  std::vector<std::uint8_t> elsewhere(cold_caches ? 64 << 20 : 0);
  for (auto _ : bench) {
    bench.PauseTiming();
    board->screen_watch.Watch(SteadyNowNs(), 60'000'000'000);
    if (whole) {
      SetFillPattern(SolidFill, ++state.hour.EchoCount & 0x0F);
      Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    } else {
      DrawABlock(++state.hour.EchoCount);
    }
    for (std::size_t i = 0; i < elsewhere.size(); i += 64) ++elsewhere[i];
    bench.ResumeTiming();
    PublishSnapshot(state);
  }
  benchmark::DoNotOptimize(elsewhere.data());
  PublishOn(nullptr);
}

void BM_SnapshotPublication_ScreenWatched(benchmark::State& bench) { ScreenWatched(bench, false, false); }
void BM_SnapshotPublication_ScreenWatchedColdCaches(benchmark::State& bench) { ScreenWatched(bench, false, true); }
void BM_SnapshotPublication_WholeScreenWatched(benchmark::State& bench) { ScreenWatched(bench, true, false); }
void BM_SnapshotPublication_WholeScreenWatchedColdCaches(benchmark::State& bench) {
  ScreenWatched(bench, true, true);
}
BENCHMARK(BM_SnapshotPublication_ScreenWatched);
BENCHMARK(BM_SnapshotPublication_ScreenWatchedColdCaches)->Iterations(2000);
BENCHMARK(BM_SnapshotPublication_WholeScreenWatched);
BENCHMARK(BM_SnapshotPublication_WholeScreenWatchedColdCaches)->Iterations(2000);

// The server on the loopback, the board published once as the loop would.
struct ServedStation {
  std::shared_ptr<SnapshotBoard> board = std::make_shared<SnapshotBoard>();
  StatusServer server{board, std::filesystem::temp_directory_path()};
  int port = 0;
  ServedStation() {
    StationState state = RunningStation();
    PublishOn(board);
    board->screen_watch.Watch(SteadyNowNs(), 3600'000'000'000);
    PublishSnapshot(state);
    PublishOn(nullptr);
    std::string error;
    port = server.Start({"127.0.0.1", 0}, error).value_or(0);
  }
};

void Requests(benchmark::State& bench, const char* target, bool keep_alive) {
  ServedStation station;
  httplib::Client client("127.0.0.1", station.port);
  client.set_keep_alive(keep_alive);
  std::size_t bytes = 0;
  for (auto _ : bench) {
    const auto reply = client.Get(target);
    if (!reply || reply->status != 200) {
      bench.SkipWithError("no reply");
      break;
    }
    bytes += reply->body.size();
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_StatusJsonRequest_KeptConnection(benchmark::State& bench) { Requests(bench, "/status.json", true); }
void BM_StatusJsonRequest_NewConnection(benchmark::State& bench) { Requests(bench, "/status.json", false); }
void BM_PageRequest(benchmark::State& bench) { Requests(bench, "/", true); }
void BM_ScreenPngRequest(benchmark::State& bench) { Requests(bench, "/screen.png", true); }
BENCHMARK(BM_StatusJsonRequest_KeptConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StatusJsonRequest_NewConnection)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ScreenPngRequest)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quarne
