// The receiver alone over an IQ recording, as fast as it goes: the CPU seconds it
// spends reading, converting and receiving the whole file, for bench/receiver_vs_peer.sh.
// quarne_receiver_on_file FILE RATE_HZ TUNING_OFFSET_HZ (a raw .cu8, .cs16 or .cf32).

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "boxes/iq_receiver.h"
#include "boxes/iq_recording.h"

namespace {

double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quarne;
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FILE RATE_HZ TUNING_OFFSET_HZ\n", argv[0]);
    return 2;
  }
  const double rate_hz = std::atof(argv[2]);
  const IqReceiverSettings settings{rate_hz, std::atof(argv[3]), AudioBand{}};
  std::string reason;
  const std::optional<IqRecordingInfo> recording = FindIqRecording(argv[1], rate_hz, 1e8, reason);
  std::unique_ptr<IqFileReader> reader = recording ? IqFileReader::Open(*recording, reason) : nullptr;
  if (!reader || !IqReceiverSettingsFit(settings, reason)) {
    std::fprintf(stderr, "%s\n", reason.c_str());
    return 1;
  }
  IqReceiver receiver(settings);
  // Pieces of 10 ms, as the SDR capture hands them over.
  std::vector<IqSample> iq(static_cast<std::size_t>(rate_hz / 100));
  std::vector<float> audio(receiver.MaxAudioFrames(iq.size()));
  double samples = 0.0, power = 0.0, frames = 0.0;
  const double cpu_from = ProcessCpuSeconds();
  for (std::size_t got; (got = reader->Read(iq.data(), iq.size())) > 0;) {
    const std::size_t heard = receiver.Process(iq.data(), got, audio.data());
    for (std::size_t i = 0; i < heard; ++i) power += static_cast<double>(audio[i]) * audio[i];
    samples += static_cast<double>(got);
    frames += static_cast<double>(heard);
  }
  const double cpu_s = ProcessCpuSeconds() - cpu_from;
  std::printf("cpu_s %.4f iq_s %.3f audio_frames %.0f audio_rms %.5f\n", cpu_s, samples / rate_hz, frames,
              frames > 0 ? std::sqrt(power / frames) : 0.0);
  return 0;
}
