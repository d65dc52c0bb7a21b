// The file work of one change of hour: the ending hour written into its day file,
// the month's report rebuilt from 31 day files and the next hour started with its
// chart, every rewrite flushed to disk (the target is 5 ms on a local disk).

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "control/station_state.h"
#include "control/hour_change.h"
#include "files/day_file.h"
#include "files/monthly_report.h"
#include "files/raw_recording.h"
#include "machine/backend.h"
#include "machine/graphics.h"
#include "host/headless_driver.h"
#include "screen/main_screen.h"

namespace quarne {
namespace {

std::time_t LocalStart(int day, int hour) {
  std::tm t{};
  t.tm_year = 2003 - 1900;
  t.tm_mon = 0;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = 30;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

// A month of day files with counts of one to four digits, and "sauve" for the 31st.
void WriteMonth() {
  for (int day = 1; day <= 31; ++day) {
    std::string lines;
    for (int hour = 0; hour < 24; ++hour) {
      lines += std::to_string(hour) + ";" + std::to_string((day * 37 + hour * 101) % 2000) + "\r\n";
    }
    WriteBytes((day < 10 ? "0" : "") + std::to_string(day) + "012003.sta", lines);
  }
  WriteBytes("sauve", "31012003\r\n");
}

class StationFolder {
 public:
  StationFolder() {
    std::string pattern = (std::filesystem::current_path() / "quarne-files-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~StationFolder() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(path_);
  }

 private:
  std::filesystem::path path_, previous_;
};

void BM_ChangeOfHourFileWork(benchmark::State& bench) {
  // A folder beside the benchmark's working folder: a local disk, not a memory file system.
  StationFolder folder;
  HeadlessOptions options;
  options.start_local = LocalStart(31, 10);
  InstallBackend(MakeHeadlessBackend(std::move(options)));
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  BuildMainScreen();
  WriteMonth();
  StationState state;
  state.settings.Language = "GB";
  StartHour(state);
  for (auto _ : bench) {
    state.hour.EchoCount = 42;
    WriteCountToDayFile(state.day, state.hour);
    BuildMonthlyReport();
    StartHour(state);
    state.hour.EchoCount = 0;
  }
  benchmark::DoNotOptimize(SurfacePixels());
}
BENCHMARK(BM_ChangeOfHourFileWork)->Unit(benchmark::kMillisecond);

// One recorded sample: a single unbuffered one-byte write, inside the sampling loop.
void BM_RecordSample(benchmark::State& bench) {
  StationFolder folder;
  StationState state;
  state.day.DayPrefix = "310103";
  state.settings.RawRecording = true;
  RawHourStart(state.raw, state.day, state.settings.RawRecording, 10);
  std::int16_t sample = 0;
  for (auto _ : bench) {
    RecordSample(state.raw, state.settings.RawRecording, sample);
    sample = static_cast<std::int16_t>((sample + 1) & 0xFF);
  }
  CloseRawFile(state.raw);
}
BENCHMARK(BM_RecordSample);

}  // namespace
}  // namespace quarne
