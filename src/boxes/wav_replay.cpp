#include "boxes/wav_replay.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <optional>

#include "boxes/sound_replay_feed.h"
#include "machine/input_file.h"

namespace quarne {

namespace {

constexpr int LowestWavRateHz = 8000;
constexpr int HighestWavRateHz = 192000;
// The sound is looked at a millisecond at a time, when the box's clock needs it.
constexpr int ChunkMs = 1;

struct SdlWavDeleter {
  void operator()(Uint8* buffer) const { SDL_FreeWAV(buffer); }
};

using SdlWavBuffer = std::unique_ptr<Uint8, SdlWavDeleter>;

// The file's samples as SDL's loader left them, read frame by frame as mono.
class WavSound {
 public:
  // `source` already checked: 8- or 16-bit PCM, at least one channel.
  WavSound(SdlWavBuffer buffer, Uint32 length_bytes, const SDL_AudioSpec& source)
      : buffer_(std::move(buffer)),
        channels_(source.channels),
        sixteen_bit_(source.format == AUDIO_S16LSB),
        rate_hz_(source.freq),
        frame_count_(length_bytes / (static_cast<Uint32>(source.channels) * (sixteen_bit_ ? 2u : 1u))) {}

  int rate_hz() const { return rate_hz_; }
  std::uint64_t frame_count() const { return frame_count_; }

  float Frame(std::uint64_t index) const {
    const std::size_t first = static_cast<std::size_t>(index) * channels_;
    float sum = 0.0f;
    for (int channel = 0; channel < channels_; ++channel) sum += Value(first + channel);
    return sum / static_cast<float>(channels_);
  }

 private:
  float Value(std::size_t position) const {
    if (!sixteen_bit_) return (static_cast<float>(buffer_.get()[position]) - 128.0f) / 128.0f;
    const Uint8* bytes = buffer_.get() + 2 * position;
    const auto value = static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
    return static_cast<float>(value) / 32768.0f;
  }

  SdlWavBuffer buffer_;
  int channels_;
  bool sixteen_bit_;
  int rate_hz_;
  std::uint64_t frame_count_;
};

// `stream` is closed whatever happens.
std::optional<WavSound> LoadWavSound(SDL_RWops* stream, std::string& reason) {
  SDL_AudioSpec source{};
  Uint8* buffer = nullptr;
  Uint32 length_bytes = 0;
  if (SDL_LoadWAV_RW(stream, 1, &source, &buffer, &length_bytes) == nullptr) {
    reason = std::string("not a WAV file that can be read (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  SdlWavBuffer owned(buffer);
  if (source.format != AUDIO_U8 && source.format != AUDIO_S16LSB) {
    reason = "its samples are not 8- or 16-bit PCM";
    return std::nullopt;
  }
  if (source.channels < 1) {
    reason = "it has no channel";
    return std::nullopt;
  }
  if (source.freq < LowestWavRateHz || source.freq > HighestWavRateHz) {
    reason = "its sample rate of " + std::to_string(source.freq) + " Hz is outside " +
             std::to_string(LowestWavRateHz) + " to " + std::to_string(HighestWavRateHz) + " Hz";
    return std::nullopt;
  }
  return WavSound(std::move(owned), length_bytes, source);
}

// Opened once, as a regular file: SDL's loader only says that it could not read one.
std::optional<WavSound> LoadWavSound(const std::string& path, std::string& reason) {
  OwnedFile file = OpenRegularFile(path, reason);
  if (!file) return std::nullopt;
  SDL_RWops* stream = SDL_RWFromFP(file.get(), SDL_TRUE);
  if (stream == nullptr) {
    reason = std::string("cannot be read (") + SDL_GetError() + ")";
    return std::nullopt;
  }
  file.release();  // the stream closes it
  return LoadWavSound(stream, reason);
}

class WavReplayedSound final : public ReplayedSound {
 public:
  WavReplayedSound(WavSound sound, bool loop)
      : sound_(std::move(sound)),
        loop_(loop),
        piece_frames_(static_cast<std::size_t>(std::max(1, sound_.rate_hz() * ChunkMs / 1000))) {}

  double rate_hz() const override { return sound_.rate_hz(); }
  std::size_t max_piece_frames() const override { return piece_frames_; }
  void Restart() override { next_frame_ = 0; }

  std::size_t NextPiece(float* frames) override {
    for (std::size_t i = 0; i < piece_frames_; ++i) frames[i] = FrameAt(next_frame_ + i);
    next_frame_ += piece_frames_;
    return piece_frames_;
  }

 private:
  float FrameAt(std::uint64_t frame) const {
    const std::uint64_t length = sound_.frame_count();
    if (length == 0) return 0.0f;
    if (frame < length) return sound_.Frame(frame);
    return loop_ ? sound_.Frame(frame % length) : 0.0f;
  }

  WavSound sound_;
  bool loop_;
  std::size_t piece_frames_;
  std::uint64_t next_frame_ = 0;
};

}  // namespace

std::unique_ptr<PulseEdgeFeed> OpenWavReplay(const std::string& path, bool loop,
                                             const PulseChainSettings& settings,
                                             std::string& reason) {
  std::optional<WavSound> sound = LoadWavSound(path, reason);
  if (!sound) return nullptr;
  return std::make_unique<SoundReplayFeed>(std::make_unique<WavReplayedSound>(std::move(*sound), loop), settings);
}

std::unique_ptr<PulseEdgeFeed> OpenWavReplayFromBytes(std::string_view bytes, bool loop,
                                                      const PulseChainSettings& settings,
                                                      std::string& reason) {
  std::optional<WavSound> sound =
      LoadWavSound(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), reason);
  if (!sound) return nullptr;
  return std::make_unique<SoundReplayFeed>(std::make_unique<WavReplayedSound>(std::move(*sound), loop), settings);
}

}  // namespace quarne
