// The sound-driven interface box: the cost of one MSR read against the simulated
// box's, the signal path's CPU time per second of 48 kHz audio, and the delay from
// a burst in the sound to its first counted pulse through SDL's capture.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../tests/support/audio_fixtures.h"
#include "bench_boxes.h"
#include "boxes/audio_box.h"
#include "boxes/audio_pulse_chain.h"
#include "machine/backend.h"
#include "host/headless_driver.h"
#include "boxes/pulse_edge_timeline.h"
#include "host/real_time.h"
#include "machine/serial_port.h"
#include "boxes/sim_box.h"

namespace quarne {
namespace {

using bench::BoxKind;
using bench::BenchFile;
using bench::MakeBox;

constexpr int ReadsPerBatch = 10000;

// Reads of a powered box in the headless driver's virtual time, 1 us each.
void MsrReads(benchmark::State& bench, BoxKind kind) {
  InstallBackend(MakeHeadlessBackend(HeadlessOptions{}));
  std::unique_ptr<SerialPortBackend> box = MakeBox(kind);
  box->WriteModemControl(3);
  std::int64_t edges = 0;
  for (auto _ : bench) {
    for (int i = 0; i < ReadsPerBatch; ++i) edges += box->ReadModemStatus() == 0x11;
  }
  benchmark::DoNotOptimize(edges);
  bench.SetItemsProcessed(bench.iterations() * ReadsPerBatch);
  bench.counters["ns_per_read"] = benchmark::Counter(static_cast<double>(bench.iterations()) * ReadsPerBatch,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MsrRead_Sim(benchmark::State& bench) { MsrReads(bench, BoxKind::Sim); }
void BM_MsrRead_Wav8k(benchmark::State& bench) { MsrReads(bench, BoxKind::Wav8k); }
void BM_MsrRead_Wav48k(benchmark::State& bench) { MsrReads(bench, BoxKind::Wav48k); }
void BM_MsrRead_AudioCaptureTimeline(benchmark::State& bench) { MsrReads(bench, BoxKind::CaptureTimeline); }
BENCHMARK(BM_MsrRead_Sim);
BENCHMARK(BM_MsrRead_Wav8k);
BENCHMARK(BM_MsrRead_Wav48k);
BENCHMARK(BM_MsrRead_AudioCaptureTimeline);

// Band-pass, envelope, floor and converter over one second of 48 kHz audio.
void BM_AudioToPulses_OneSecondAt48k(benchmark::State& bench) {
  const std::vector<float> second = testing::WhiteNoise(1.0, 48000, 0.05, 5);
  AudioPulseChain chain(48000, PulseChainSettings{AudioBand{}, DefaultAudioFloorRateHz});
  std::int64_t edges = 0;
  for (auto _ : bench) chain.Process(second.data(), second.size(), [&](std::uint64_t) { ++edges; });
  benchmark::DoNotOptimize(edges);
  bench.counters["edges_per_second"] = static_cast<double>(edges) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_AudioToPulses_OneSecondAt48k)->Unit(benchmark::kMillisecond);

// Real time for the box: reads paced at their cost, the clock monotonic.
class RealTimeClock final : public PlatformBackend {
 public:
  void OnServiceCall(ServiceCall) override {}
  void WaitForInput() override {}
  void Delay(std::uint32_t delay_ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms)); }
  std::uint64_t NowMicroseconds() override { return (MonotonicNanoseconds() - start_ns_) / 1000; }
  void SpendMicroseconds(std::uint64_t cost_us) override {
    std::uint64_t now_ns = MonotonicNanoseconds();
    target_ns_ = std::max(target_ns_, now_ns) + cost_us * 1000u;
    while (now_ns < target_ns_) now_ns = MonotonicNanoseconds();
  }
  WallClockInstant WallClock() override { return {}; }
  void Sound(unsigned) override {}
  void NoSound() override {}
  void PointerVisibilityChanged(bool) override {}
  void PointerPlaced(int, int) override {}
  void GraphicsClosed() override {}

 private:
  std::uint64_t start_ns_ = MonotonicNanoseconds();
  std::uint64_t target_ns_ = 0;
};

// Silence, then a burst at BurstAtS of the file: SDL's disk driver plays the file
// into the `audio` box in real time from the moment it is powered, so the burst is
// in the sound at power-on + BurstAtS; the delay runs from there to the read that
// first counts a pulse. (The disk driver plays about 1 % slow, so this errs long.)
void BM_BurstToFirstCountedPulse_Capture(benchmark::State& bench) {
  constexpr double RateHz = 48000, BurstAtS = 0.5;
  std::vector<float> sound(static_cast<std::size_t>(1.0 * RateHz), 0.0f);
  testing::AddBurst(sound, RateHz, testing::ToneBurst{BurstAtS, 0.4, 0.3});
  const std::filesystem::path raw = BenchFile("burst.raw");
  testing::WriteRawFloat(raw, sound);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILEIN", raw.c_str(), 1);
  InstallBackend(std::make_unique<RealTimeClock>());
  double worst_ms = 0.0, total_ms = 0.0;
  for (auto _ : bench) {
    std::string error;
    std::unique_ptr<SerialPortBackend> box = MakeAudioBoxBackend("", false, error);
    if (dynamic_cast<AudioBox*>(box.get()) == nullptr) {
      bench.SkipWithError(("no disk audio capture: " + error).c_str());
      break;
    }
    const std::uint64_t power_on_us = Backend().NowMicroseconds();
    box->WriteModemControl(3);
    const std::uint64_t burst_us = power_on_us + static_cast<std::uint64_t>(BurstAtS * 1e6);
    std::uint64_t counted_us = 0;
    while (counted_us == 0 && Backend().NowMicroseconds() < burst_us + 500'000)
      if (box->ReadModemStatus() == 0x11) counted_us = Backend().NowMicroseconds();
    const double delay_ms = counted_us == 0 ? 500.0 : (static_cast<double>(counted_us) - static_cast<double>(burst_us)) / 1e3;
    bench.SetIterationTime(delay_ms / 1e3);
    total_ms += delay_ms;
    worst_ms = std::max(worst_ms, delay_ms);
  }
  bench.counters["mean_delay_ms"] = total_ms / static_cast<double>(bench.iterations());
  bench.counters["worst_delay_ms"] = worst_ms;
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILEIN");
  std::filesystem::remove(raw);
}
BENCHMARK(BM_BurstToFirstCountedPulse_Capture)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same delay inside the signal path alone, in audio time, out of noise: from a
// burst 10 dB over the noise to the first moment the pulse rate is half as high
// again as the floor's (over 2 ms).
void BM_BurstToRiseOfPulseRate_SignalPath(benchmark::State& bench) {
  constexpr double RateHz = 48000, NoiseRms = 0.05, BurstAtS = 4.0;
  std::vector<float> sound = testing::WhiteNoise(4.5, RateHz, NoiseRms, 9);
  testing::AddBurst(sound, RateHz, testing::ToneBurst{BurstAtS, 0.4, testing::PeakForSnr(10.0, NoiseRms, RateHz)});
  double rise_ms = 0.0;
  for (auto _ : bench) {
    AudioPulseChain chain(RateHz, PulseChainSettings{AudioBand{}, DefaultAudioFloorRateHz});
    std::vector<std::uint64_t> edges_us;
    chain.Process(sound.data(), sound.size(), [&](std::uint64_t edge_us) { edges_us.push_back(edge_us); });
    constexpr std::uint64_t WindowUs = 2000;
    const double risen_edges = 1.5 * DefaultAudioFloorRateHz * WindowUs / 1e6;
    std::size_t first = 0;
    for (std::size_t i = 0; i < edges_us.size(); ++i) {
      if (edges_us[i] < BurstAtS * 1e6) continue;
      while (edges_us[first] + WindowUs < edges_us[i]) ++first;
      if (static_cast<double>(i - first + 1) >= risen_edges) {
        rise_ms = (static_cast<double>(edges_us[i]) - BurstAtS * 1e6) / 1e3;
        break;
      }
    }
  }
  bench.counters["rise_ms"] = rise_ms;
}
BENCHMARK(BM_BurstToRiseOfPulseRate_SignalPath)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarne
