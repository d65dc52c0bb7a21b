#pragma once
// The loudspeaker as a square wave through SDL audio. Without an audio device
// the tone is silent and everything else goes on.

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <span>

namespace quarne {

// A modest level: a quarter of full scale.
constexpr std::int16_t SquareWaveAmplitude = 8192;

// Fills `samples` (mono) with a square wave of `frequency_hz`, continuing from
// `phase` (0..1, the fraction of the period already played), which it advances.
// A frequency of 0 gives silence and leaves the phase alone.
void FillSquareWave(std::span<std::int16_t> samples, unsigned frequency_hz, int sample_rate_hz,
                    double& phase);

class SdlSquareWave {
 public:
  SdlSquareWave() = default;
  ~SdlSquareWave();
  SdlSquareWave(const SdlSquareWave&) = delete;
  SdlSquareWave& operator=(const SdlSquareWave&) = delete;

  // Opens the default output device; false (and silent from then on) when there is none.
  bool Open();
  bool HasDevice() const { return device_ != 0; }
  void Start(unsigned frequency_hz);
  void Stop();
  void Close();

 private:
  static void SDLCALL FillCallback(void* self, Uint8* stream, int length_bytes);

  SDL_AudioDeviceID device_ = 0;
  int sample_rate_hz_ = 0;
  std::atomic<unsigned> frequency_hz_{0};
  double phase_ = 0.0;  // only the audio thread touches it
};

}  // namespace quarne
