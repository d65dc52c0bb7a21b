#include "host/sdl_sound.h"

#include <cmath>

#include "machine/quiet_standard_error.h"

namespace quarne {

void FillSquareWave(std::span<std::int16_t> samples, unsigned frequency_hz, int sample_rate_hz,
                    double& phase) {
  if (frequency_hz == 0 || sample_rate_hz <= 0) {
    for (std::int16_t& sample : samples) sample = 0;
    return;
  }
  const double step = static_cast<double>(frequency_hz) / sample_rate_hz;
  for (std::int16_t& sample : samples) {
    sample = phase < 0.5 ? SquareWaveAmplitude : static_cast<std::int16_t>(-SquareWaveAmplitude);
    phase += step;
    phase -= std::floor(phase);
  }
}

SdlSquareWave::~SdlSquareWave() { Close(); }

bool SdlSquareWave::Open() {
  if (device_ != 0) return true;
  const QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = 48000;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  // About 10 ms a buffer: the 150 ms beep starts and stops without a lag one hears.
  wanted.samples = 512;
  wanted.callback = &SdlSquareWave::FillCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sample_rate_hz_ = obtained.freq;
  return true;
}

void SdlSquareWave::Start(unsigned frequency_hz) {
  frequency_hz_.store(frequency_hz);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void SdlSquareWave::Stop() {
  frequency_hz_.store(0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 1);
}

void SdlSquareWave::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SDLCALL SdlSquareWave::FillCallback(void* self, Uint8* stream, int length_bytes) {
  auto& wave = *static_cast<SdlSquareWave*>(self);
  const std::span<std::int16_t> samples(reinterpret_cast<std::int16_t*>(stream),
                                        static_cast<std::size_t>(length_bytes) / sizeof(std::int16_t));
  FillSquareWave(samples, wave.frequency_hz_.load(), wave.sample_rate_hz_, wave.phase_);
}

}  // namespace quarne
