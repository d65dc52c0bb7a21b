#pragma once
// The boxes the benchmarks read: the simulated box, WAV replays of noise, and the
// capture timeline fed by a thread as the sound card's would be.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "../tests/support/audio_fixtures.h"
#include "boxes/audio_box.h"
#include "boxes/pulse_edge_timeline.h"
#include "boxes/sim_box.h"
#include "machine/serial_port.h"

namespace quarne::bench {

inline std::filesystem::path BenchFile(const std::string& name) {
  return std::filesystem::temp_directory_path() / ("quarne-audio-bench-" + name);
}

// The box of a WAV of noise at `rate_hz` (the file goes once the box has read it).
inline std::unique_ptr<SerialPortBackend> NoiseWavBox(double rate_hz) {
  const std::filesystem::path path = BenchFile("noise.wav");
  testing::WriteBytes(path, testing::WavBytes(testing::WhiteNoise(60.0, rate_hz, 0.05, 3),
                                              static_cast<std::uint32_t>(rate_hz)));
  std::string error;
  std::unique_ptr<SerialPortBackend> box = MakeAudioBoxBackend(path.string(), true, error);
  std::filesystem::remove(path);
  return box;
}

// Edges of the simulated floor (10 kHz) kept coming by another thread, as the
// capture thread would: what a read of the `audio` box does, without a sound card.
class BusyTimelineFeed final : public PulseEdgeFeed {
 public:
  BusyTimelineFeed() : timeline_(22'000, 22'000), producer_([this] { Produce(); }) {}
  ~BusyTimelineFeed() override {
    stop_ = true;
    producer_.join();
  }
  void Start() override {}
  void Stop() override {}
  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us, std::uint64_t& last_edge_us) override {
    const bool edge_seen = timeline_.ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
    if (timeline_.anchored())
      heard_us_.store(static_cast<std::int64_t>(now_us) + timeline_.audio_minus_box_us(), std::memory_order_relaxed);
    return edge_seen;
  }

 private:
  void Produce() {
    std::uint64_t edge_us = 100;
    for (std::uint64_t settled_us = 10'000; !stop_; settled_us += 10'000) {
      while (!stop_ && static_cast<std::int64_t>(settled_us) > heard_us_.load(std::memory_order_relaxed) + 30'000)
        std::this_thread::yield();
      for (; edge_us < settled_us; edge_us += 100) timeline_.PushEdge(edge_us);
      timeline_.Settle(settled_us);
    }
  }

  PulseEdgeTimeline timeline_;
  std::atomic<std::int64_t> heard_us_{-20'000};  // the audio time the reads have reached
  std::atomic<bool> stop_{false};
  std::thread producer_;
};

enum class BoxKind { Sim, Wav8k, Wav48k, CaptureTimeline };

inline std::unique_ptr<SerialPortBackend> MakeBox(BoxKind kind) {
  switch (kind) {
    case BoxKind::Sim: return std::make_unique<SimBox>(SimBoxSettings{});
    case BoxKind::Wav8k: return NoiseWavBox(8000);
    case BoxKind::Wav48k: return NoiseWavBox(48000);
    case BoxKind::CaptureTimeline:
      return std::make_unique<AudioBox>(std::make_unique<BusyTimelineFeed>(), DefaultAudioReadCostUs,
                                        DefaultAudioFloorRateHz);
  }
  return nullptr;
}

}  // namespace quarne::bench
