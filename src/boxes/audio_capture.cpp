#include "boxes/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "boxes/pulse_chain_graph.h"
#include "boxes/pulse_edge_timeline.h"

namespace quarne {

namespace {

constexpr int LowestCaptureRateHz = 8000;
constexpr int HighestCaptureRateHz = 48000;
// When the device does not say its own rate.
constexpr int FallbackCaptureRateHz = 48000;
// SDL hands the sound over in buffers of about this length.
constexpr int CaptureBufferMs = 10;
constexpr std::uint64_t LeadMarginUs = 2000;

// Holds SDL's audio subsystem for as long as it lives, apart from the window's video.
class AudioSubsystem {
 public:
  AudioSubsystem() : ready_(SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {}
  ~AudioSubsystem() {
    if (ready_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  AudioSubsystem(const AudioSubsystem&) = delete;
  AudioSubsystem& operator=(const AudioSubsystem&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_;
};

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::vector<std::string> CaptureDeviceNames() {
  std::vector<std::string> names;
  const int count = SDL_GetNumAudioDevices(1);
  for (int index = 0; index < count; ++index) {
    const char* name = SDL_GetAudioDeviceName(index, 1);
    names.emplace_back(name != nullptr ? name : "");
  }
  return names;
}

// The index of the device asked for: its exact name, else the one name holding it.
std::optional<int> FindCaptureDevice(const std::string& wanted, std::string& reason) {
  const std::vector<std::string> names = CaptureDeviceNames();
  for (std::size_t i = 0; i < names.size(); ++i)
    if (names[i] == wanted) return static_cast<int>(i);
  std::vector<int> matches;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (Lowercase(names[i]).find(Lowercase(wanted)) != std::string::npos) matches.push_back(static_cast<int>(i));
  if (matches.size() == 1) return matches.front();
  if (matches.empty()) {
    reason = "no capture device has that name (quarne --list-audio shows them)";
  } else {
    reason = "several capture devices match it:";
    for (const int index : matches) reason += " \"" + names[static_cast<std::size_t>(index)] + "\"";
  }
  return std::nullopt;
}

int DeviceOwnRateHz(std::optional<int> index) {
  SDL_AudioSpec source{};
  int status = -1;
  if (index) {
    status = SDL_GetAudioDeviceSpec(*index, 1, &source);
  } else {
    char* name = nullptr;
    status = SDL_GetDefaultAudioInfo(&name, &source, 1);
    SDL_free(name);
  }
  if (status != 0 || source.freq <= 0) return FallbackCaptureRateHz;
  return std::clamp(source.freq, LowestCaptureRateHz, HighestCaptureRateHz);
}

// A whole number of milliseconds: drivers that pace themselves by the millisecond
// (SDL's disk driver) then deliver at the true rate.
Uint16 BufferFramesFor(int rate_hz) {
  return static_cast<Uint16>(std::lround(rate_hz * CaptureBufferMs / 1000.0));
}

class AudioCaptureFeed final : public PulseEdgeFeed {
 public:
  AudioCaptureFeed(std::unique_ptr<AudioSubsystem> audio, const PulseChainSettings& settings)
      : audio_(std::move(audio)), settings_(settings) {}

  ~AudioCaptureFeed() override {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
  }

  // Opens the device paused: nothing is heard before Start.
  bool Open(const char* sdl_name, int rate_hz, std::string& reason) {
    SDL_AudioSpec desired{};
    desired.freq = rate_hz;
    desired.format = AUDIO_F32SYS;
    desired.channels = 1;
    desired.samples = BufferFramesFor(rate_hz);
    desired.callback = &AudioCaptureFeed::OnCapture;
    desired.userdata = this;
    SDL_AudioSpec obtained{};
    device_ = SDL_OpenAudioDevice(sdl_name, 1, &desired, &obtained, 0);
    if (device_ == 0) {
      reason = SDL_GetError();
      return false;
    }
    rate_hz_ = obtained.freq;
    const std::uint64_t buffer_us =
        static_cast<std::uint64_t>(obtained.samples) * 1000000u / static_cast<std::uint64_t>(rate_hz_);
    graph_.emplace(rate_hz_, settings_);
    timeline_.emplace(2 * buffer_us + LeadMarginUs, 2 * buffer_us + LeadMarginUs);
    return true;
  }

  void Start() override {
    SDL_LockAudioDevice(device_);
    graph_->Restart();
    timeline_->ResetWhileIdle();
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
  }

  void Stop() override { SDL_PauseAudioDevice(device_, 1); }

  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us,
                         std::uint64_t& last_edge_us) override {
    return timeline_->ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
  }

 private:
  static void SDLCALL OnCapture(void* feed, Uint8* stream, int length_bytes) {
    static_cast<AudioCaptureFeed*>(feed)->Hear(reinterpret_cast<const float*>(stream),
                                               static_cast<std::size_t>(length_bytes) / sizeof(float));
  }

  // On SDL's capture thread.
  void Hear(const float* samples, std::size_t count) { graph_->Process(samples, count, *timeline_); }

  std::unique_ptr<AudioSubsystem> audio_;
  PulseChainSettings settings_;
  SDL_AudioDeviceID device_ = 0;
  int rate_hz_ = 0;
  std::optional<PulseChainGraph> graph_;
  std::optional<PulseEdgeTimeline> timeline_;
};

}  // namespace

std::unique_ptr<PulseEdgeFeed> OpenAudioCapture(const std::string& device_name,
                                                const PulseChainSettings& settings,
                                                std::string& reason) {
  auto audio = std::make_unique<AudioSubsystem>();
  if (!audio->ready()) {
    reason = std::string("no sound system: ") + SDL_GetError();
    return nullptr;
  }
  std::optional<int> index;
  if (!device_name.empty()) {
    index = FindCaptureDevice(device_name, reason);
    if (!index) return nullptr;
  }
  const char* sdl_name = index ? SDL_GetAudioDeviceName(*index, 1) : nullptr;
  const int rate_hz = DeviceOwnRateHz(index);
  auto feed = std::make_unique<AudioCaptureFeed>(std::move(audio), settings);
  if (!feed->Open(sdl_name, rate_hz, reason)) return nullptr;
  return feed;
}

int ListAudioCaptureDevices() {
  AudioSubsystem audio;
  if (!audio.ready()) {
    std::fprintf(stderr, "quarne: no sound system: %s\n", SDL_GetError());
    return 1;
  }
  const std::vector<std::string> names = CaptureDeviceNames();
  std::printf("Audio capture devices (sound driver %s):\n", SDL_GetCurrentAudioDriver());
  if (names.empty()) std::printf("  none\n");
  for (const std::string& name : names) std::printf("  %s\n", name.c_str());
  char* default_name = nullptr;
  SDL_AudioSpec source{};
  if (SDL_GetDefaultAudioInfo(&default_name, &source, 1) == 0 && default_name != nullptr)
    std::printf("Default: %s (%d Hz)\n", default_name, source.freq);
  SDL_free(default_name);
  std::printf("Use one with --com N=audio:device=NAME (a part of the name is enough).\n");
  return 0;
}

}  // namespace quarne
