// The radio box's SDR capture in real time, through the whole path: a radio of the
// benchmark's own (the tests' fake SoapySDR device) streams noise and strong tone
// bursts at the device's pace; the delay runs from the moment a read hands over a
// burst's first samples to the moment the station's reads first see the pulse rate
// of the burst. The capture thread's CPU share is measured on the way, without what
// the fake spends making its samples.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/fake_sdr_device.h"
#include "boxes/sdr_capture.h"

namespace quarne {
namespace {

using testing::FakeSdrRadio;
using SteadyClock = std::chrono::steady_clock;

constexpr double TunedHz = 143'049'000.0;
constexpr double FloorRateHz = 10'000.0;
constexpr int Bursts = 6;
// The first after the noise floor's first second; then one in every other second of
// the floor's, so its median stays the noise's.
constexpr double FirstBurstS = 1.0;
constexpr double BurstPeriodS = 2.0;
constexpr double BurstLengthS = 0.1;
// The burst's rate: twice the floor's over 2 ms (a strong burst reaches four times).
constexpr std::uint64_t RiseWindowUs = 2000;
constexpr std::size_t RisenEdges = static_cast<std::size_t>(2 * FloorRateHz * RiseWindowUs / 1e6);
constexpr std::size_t QuietEdges = static_cast<std::size_t>(1.3 * FloorRateHz * RiseWindowUs / 1e6);

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct Run {
  std::vector<SteadyClock::time_point> risen_at;  // when the reads first saw each burst's rate
  double capture_cpu_share = 0.0;
};

// Reads as the box does, in real time, until the last burst is over; notes when the
// edges of the last RiseWindowUs first reach RisenEdges, and re-arms once they fall
// back to QuietEdges.
Run ReadThroughTheBursts(PulseEdgeFeed& feed, FakeSdrRadio& radio) {
  Run run;
  const SteadyClock::time_point powered = SteadyClock::now();
  const auto end = powered + std::chrono::duration_cast<SteadyClock::duration>(
                                 std::chrono::duration<double>(FirstBurstS + (Bursts - 1) * BurstPeriodS + 0.5));
  const auto cpu_from = powered + std::chrono::milliseconds(500);
  std::chrono::nanoseconds reader_cpu_from{0}, generation_cpu_from{0};
  SteadyClock::time_point cpu_measured_from;
  feed.Start();
  std::deque<std::uint64_t> recent_us;
  bool armed = true;
  std::uint64_t next_check_us = 0;
  for (SteadyClock::time_point now = powered; now < end; now = SteadyClock::now()) {
    if (reader_cpu_from.count() == 0 && now >= cpu_from) {
      reader_cpu_from = radio.reader_thread_cpu();
      generation_cpu_from = radio.generation_cpu();
      cpu_measured_from = now;
    }
    const auto now_us = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(now - powered).count());
    while (next_check_us <= now_us) {
      std::uint64_t last_edge_us = 0;
      if (!feed.ConsumeEdgesUntil(next_check_us, next_check_us, last_edge_us)) continue;
      recent_us.push_back(last_edge_us);
      while (recent_us.front() + RiseWindowUs < last_edge_us) recent_us.pop_front();
      if (armed && recent_us.size() >= RisenEdges) {
        run.risen_at.push_back(SteadyClock::now());
        armed = false;
      } else if (!armed && recent_us.size() <= QuietEdges) {
        armed = true;
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  const std::chrono::nanoseconds reader_cpu = radio.reader_thread_cpu() - reader_cpu_from;
  const std::chrono::nanoseconds generation_cpu = radio.generation_cpu() - generation_cpu_from;
  const std::chrono::duration<double> wall = SteadyClock::now() - cpu_measured_from;
  feed.Stop();
  run.capture_cpu_share = std::chrono::duration<double>(reader_cpu - generation_cpu).count() / wall.count();
  return run;
}

void BM_SdrBurstToFirstEdges(benchmark::State& bench) {
  const double rate_hz = static_cast<double>(bench.range(0));
  FakeSdrRadio& radio = FakeSdrRadio::Reset();
  SdrSettings settings;
  settings.device_args = std::string("driver=") + testing::FakeSdrDriver;
  settings.tuned_hz = TunedHz;
  settings.rate_hz = rate_hz;
  settings.chain = PulseChainSettings{AudioBand{}, FloorRateHz};
  std::string reason;
  std::unique_ptr<PulseEdgeFeed> feed = OpenSdrCapture(settings, reason);
  if (!feed) {
    bench.SkipWithError(("no test radio: " + reason).c_str());
    return;
  }
  testing::FakeSdrSignal signal;
  signal.noise_rms = 0.01;
  signal.tone_offset_hz = 1000.0 - rate_hz / 4.0;  // 1 kHz above the frequency tuned
  signal.tone_amplitude = 0.05;
  signal.first_burst_s = FirstBurstS;
  signal.burst_period_s = BurstPeriodS;
  signal.burst_length_s = BurstLengthS;
  std::vector<double> delays_ms;
  double cpu_share = 0.0;
  int missed = 0;
  for (auto _ : bench) {
    radio.SetSignal(signal);
    const std::size_t handed_before = radio.burst_handovers().size();
    const Run run = ReadThroughTheBursts(*feed, radio);
    const std::vector<SteadyClock::time_point> handovers = radio.burst_handovers();
    std::vector<double> these_ms;
    for (std::size_t burst = handed_before; burst < handovers.size(); ++burst) {
      const auto risen = std::find_if(run.risen_at.begin(), run.risen_at.end(),
                                      [&](SteadyClock::time_point at) { return at >= handovers[burst]; });
      const bool before_next = burst + 1 == handovers.size() || (risen != run.risen_at.end() && *risen < handovers[burst + 1]);
      if (risen == run.risen_at.end() || !before_next) {
        ++missed;
        continue;
      }
      these_ms.push_back(std::chrono::duration<double, std::milli>(*risen - handovers[burst]).count());
    }
    bench.SetIterationTime(Median(these_ms) / 1e3);
    delays_ms.insert(delays_ms.end(), these_ms.begin(), these_ms.end());
    cpu_share = run.capture_cpu_share;
  }
  bench.counters["median_delay_ms"] = Median(delays_ms);
  bench.counters["worst_delay_ms"] = delays_ms.empty() ? 0.0 : *std::max_element(delays_ms.begin(), delays_ms.end());
  bench.counters["bursts_seen"] = static_cast<double>(delays_ms.size());
  bench.counters["bursts_missed"] = missed;
  bench.counters["capture_cpu_percent"] = 100.0 * cpu_share;
}
BENCHMARK(BM_SdrBurstToFirstEdges)
    ->Arg(250000)
    ->Arg(2400000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarne
