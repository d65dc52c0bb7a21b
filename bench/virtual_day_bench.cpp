// The whole program, headless, on the default simulated box: one virtual day from a
// station that acquires at once. The counter `speed` is virtual time over real time.

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quarne {
namespace {

constexpr int VirtualSeconds = 24 * 3600;

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// A station folder that skips the first questions and the calibration.
std::filesystem::path PreparedStation() {
  char pattern[] = "/tmp/quarne-day-XXXXXX";
  const std::filesystem::path folder = mkdtemp(pattern);
  WriteText(folder / "QNC.CFG", "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n");
  WriteText(folder / "sauve", "");
  WriteText(folder / "script", std::to_string(VirtualSeconds) + " close\n");
  return folder;
}

int RunHeadlessDay(const std::filesystem::path& folder) {
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "w", stdout);
    execl(QUARNE_BINARY, QUARNE_BINARY, "--headless", "--start", "2003-01-05T00:00:00", "--com", "1=sim",
          "--script", "script", static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_VirtualDay_Sim(benchmark::State& bench) {
  double real_s = 0.0;
  for (auto _ : bench) {
    const std::filesystem::path folder = PreparedStation();
    const auto start = std::chrono::steady_clock::now();
    const int status = RunHeadlessDay(folder);
    real_s += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(folder);
    if (status != 0) bench.SkipWithError("the station did not end in order");
  }
  bench.counters["speed"] = VirtualSeconds * static_cast<double>(bench.iterations()) / real_s;
  bench.counters["month_minutes"] = 31.0 * real_s / static_cast<double>(bench.iterations()) / 60.0;
}
BENCHMARK(BM_VirtualDay_Sim)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
}  // namespace quarne
