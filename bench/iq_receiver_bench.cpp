// The radio box's signal path: the receiver's CPU time per second of IQ at a
// wide-band dongle's rates, alone and with the pulse chain after it (IQ to pulses),
// and the receiver's delay from a tone switched on in the IQ to its audio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include "boxes/audio_box.h"
#include "boxes/audio_pulse_chain.h"
#include "boxes/iq_receiver.h"

namespace quarne {
namespace {

// The frequency tuned a quarter of the rate from the centre is far at 2.4 MS/s; the
// dongle's usual placement at 250 kS/s.
constexpr double TuningOffsetHz = -62500;
// IQ handed over in pieces of about this length, as a capture thread would.
constexpr double PieceMs = 10.0;

// One second of a dongle's noise (a few counts) with a tone in the band.
std::vector<IqSample> OneSecondOfIq(double rate_hz) {
  std::mt19937 random(3);
  std::normal_distribution<float> normal(0.0f, 3.0f / 127.5f);
  std::vector<IqSample> iq(static_cast<std::size_t>(rate_hz));
  const double step = 2.0 * std::numbers::pi * (TuningOffsetHz + 1000.0) / rate_hz;
  for (std::size_t n = 0; n < iq.size(); ++n)
    iq[n] = IqSample(normal(random), normal(random)) +
            IqSample(std::polar(0.05, std::fmod(step * static_cast<double>(n), 2.0 * std::numbers::pi)));
  return iq;
}

// Seconds of input per iteration: the share of one core that keeps up with the input.
void CountCoreShare(benchmark::State& bench) {
  bench.counters["core_share"] =
      benchmark::Counter(static_cast<double>(bench.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename AfterAudio>
void ReceiveSeconds(benchmark::State& bench, double rate_hz, AfterAudio&& after_audio) {
  const std::vector<IqSample> second = OneSecondOfIq(rate_hz);
  IqReceiver receiver(IqReceiverSettings{rate_hz, TuningOffsetHz, AudioBand{}});
  const auto piece = static_cast<std::size_t>(rate_hz * PieceMs / 1000.0);
  std::vector<float> audio(receiver.MaxAudioFrames(piece));
  for (auto _ : bench) {
    for (std::size_t done = 0; done < second.size(); done += piece) {
      const std::size_t count = std::min(piece, second.size() - done);
      after_audio(audio.data(), receiver.Process(second.data() + done, count, audio.data()));
    }
  }
  CountCoreShare(bench);
}

void BM_IqReceiver_OneSecond(benchmark::State& bench) {
  float last = 0.0f;
  ReceiveSeconds(bench, static_cast<double>(bench.range(0)), [&](const float* audio, std::size_t frames) {
    if (frames > 0) last = audio[frames - 1];
  });
  benchmark::DoNotOptimize(last);
}
BENCHMARK(BM_IqReceiver_OneSecond)->Arg(250000)->Arg(2400000)->Unit(benchmark::kMillisecond);

void BM_IqToPulses_OneSecond(benchmark::State& bench) {
  const double audio_rate_hz = IqAudioRateHz(AudioBand{});
  AudioPulseChain chain(audio_rate_hz, PulseChainSettings{AudioBand{}, DefaultAudioFloorRateHz});
  std::int64_t edges = 0;
  ReceiveSeconds(bench, static_cast<double>(bench.range(0)), [&](const float* audio, std::size_t frames) {
    chain.Process(audio, frames, [&](std::uint64_t) { ++edges; });
  });
  benchmark::DoNotOptimize(edges);
  bench.counters["edges_per_second"] = static_cast<double>(edges) / static_cast<double>(bench.iterations());
}
BENCHMARK(BM_IqToPulses_OneSecond)->Arg(250000)->Arg(2400000)->Unit(benchmark::kMillisecond);

// Silence, then a tone in the band from OnAtS: the delay runs from there to the
// first audio frame at half the tone's full amplitude (the filters' group delay).
void BM_IqReceiver_ToneOnToAudio(benchmark::State& bench) {
  const auto rate_hz = static_cast<double>(bench.range(0));
  constexpr double OnAtS = 0.2, Seconds = 0.4, Amplitude = 0.5, HeardHz = 1000;
  std::vector<IqSample> iq(static_cast<std::size_t>(Seconds * rate_hz));
  const double step = 2.0 * std::numbers::pi * (TuningOffsetHz + HeardHz) / rate_hz;
  for (auto n = static_cast<std::size_t>(OnAtS * rate_hz); n < iq.size(); ++n)
    iq[n] = IqSample(std::polar(Amplitude, std::fmod(step * static_cast<double>(n), 2.0 * std::numbers::pi)));
  double delay_ms = 0.0;
  for (auto _ : bench) {
    IqReceiver receiver(IqReceiverSettings{rate_hz, TuningOffsetHz, AudioBand{}});
    std::vector<float> audio(receiver.MaxAudioFrames(iq.size()));
    audio.resize(receiver.Process(iq.data(), iq.size(), audio.data()));
    const double full = Amplitude * std::sqrt(rate_hz / receiver.audio_rate_hz());
    std::size_t heard = 0;
    while (heard < audio.size() && std::abs(audio[heard]) < full / 2) ++heard;
    delay_ms = (static_cast<double>(heard) / receiver.audio_rate_hz() - OnAtS) * 1000.0;
  }
  bench.counters["delay_ms"] = delay_ms;
}
BENCHMARK(BM_IqReceiver_ToneOnToAudio)->Arg(250000)->Arg(2400000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarne
