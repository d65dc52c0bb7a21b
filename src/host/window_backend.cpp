#include "host/window_backend.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/frame_schedule.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/pointer_driver.h"
#include "machine/quiet_standard_error.h"
#include "host/real_time.h"
#include "host/sdl_keyboard.h"
#include "host/sdl_pointer.h"
#include "host/sdl_sound.h"
#include "host/sdl_window.h"
#include "machine/trace.h"

namespace quarne {

namespace {

// Events are pumped at most this often: a pump asks the display server, and the
// station's loop makes a service call between every two samples.
constexpr std::uint64_t PumpIntervalNs = 1'000'000;
// The longest wait for an event, so that a signal's orderly end is seen soon.
constexpr std::uint32_t LongestEventWaitMs = 50;
// Service calls in a row with nothing to do (no reads, no event, no key) after
// which a screen is taken to be waiting for input and each call blocks briefly.
constexpr std::uint32_t IdleCallsBeforeWaiting = 6;
// That block: any event ends it, so it only delays a signal's orderly end; 1 ms cost a waiting screen 4 %, 10 ms 1 %.
constexpr std::uint32_t IdleWaitMs = 10;

bool StartVideo() {
  const QuietStandardError quiet;
  return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

void TraceKeyCodes(const std::vector<std::uint8_t>& codes) {
  if (!TraceOpen() || codes.empty()) return;
  std::string line = "key";
  for (const std::uint8_t code : codes) line += " " + std::to_string(code);
  TraceEvent(line);
}

class WindowBackend final : public PlatformBackend {
 public:
  WindowBackend() : pointer_(window_) {}
  ~WindowBackend() override { Shutdown(); }

  bool Start(const WindowOptions& options, std::string& error);

  void OnServiceCall(ServiceCall call) override;
  void WaitForInput() override;
  void Delay(std::uint32_t delay_ms) override;

  std::uint64_t NowMicroseconds() override { return (MonotonicNanoseconds() - start_ns_) / 1000; }
  void SpendMicroseconds(std::uint64_t cost_us) override {
    busy_since_last_call_ = true;
    pacer_.Spend(cost_us);
  }
  WallClockInstant WallClock() override { return SystemWallClock(); }

  void Sound(unsigned frequency_hz) override { wave_.Start(frequency_hz); }
  void NoSound() override { wave_.Stop(); }

  void PointerVisibilityChanged(bool visible) override { pointer_.SetVisible(visible); }
  void PointerPlaced(int x, int y) override { pointer_.Place(x, y); }

  void GraphicsClosed() override { window_.Close(); }
  void Shutdown() override;

 private:
  // Counts this call among those in a row with nothing to do since the previous one.
  void CountIdleCall(bool buttons_changed);
  void PumpEvents(std::uint64_t now_ns);
  void HandleEvent(const SDL_Event& event);
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleKeyDown(const SDL_KeyboardEvent& event);
  void QueueTypedCodes(const std::vector<std::uint8_t>& codes);
  void PresentIfDue(std::uint64_t now_ns);
  // Waits at most `timeout_ms` for one event and handles it; false when none came.
  bool WaitForEvent(std::uint32_t timeout_ms);
  // The wait that keeps a pending frame on time: `longest_ms` or less.
  std::uint32_t WaitBudgetMs(std::uint32_t longest_ms) const;

  SdlWindow window_;
  SdlPointer pointer_;
  SdlKeyboardTranslator keyboard_;
  SdlSquareWave wave_;
  ReadPacer pacer_;
  std::uint64_t start_ns_ = MonotonicNanoseconds();
  FrameSchedule frames_;
  std::uint64_t next_pump_ns_ = 0;
  bool busy_since_last_call_ = false;
  std::uint32_t idle_calls_ = 0;
  bool video_started_ = false;
};

bool WindowBackend::Start(const WindowOptions& options, std::string& error) {
  // The station routes SIGINT, SIGTERM and SIGHUP to its orderly end itself.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!StartVideo()) {
    error = std::string("no display; SDL: ") + SDL_GetError();
    return false;
  }
  video_started_ = true;
  if (!window_.Open(std::max(options.scale, 0), error)) return false;
  SDL_StartTextInput();
  pointer_.SetVisible(PointerVisible());
  // Without an audio device the beep is silent; nothing else changes.
  wave_.Open();
  return true;
}

void WindowBackend::Shutdown() {
  wave_.Close();
  window_.Close();
  if (video_started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  video_started_ = false;
  SDL_Quit();
}

void WindowBackend::OnServiceCall(ServiceCall call) {
  pacer_.Restart();
  CountIdleCall(pointer_.BeforeServiceCall());
  // A Delay call waits by itself; a screen polling for input waits here.
  const bool wait = idle_calls_ >= IdleCallsBeforeWaiting && call != ServiceCall::Delay;
  const bool quiet_wait = wait && !WaitForEvent(WaitBudgetMs(IdleWaitMs));
  const std::uint64_t now_ns = MonotonicNanoseconds();
  // A wait that saw no event has just pumped: a second pump would only cost.
  if (quiet_wait) next_pump_ns_ = now_ns + PumpIntervalNs;
  if (now_ns >= next_pump_ns_) PumpEvents(now_ns);
  PresentIfDue(now_ns);
  if (call == ServiceCall::PointerPoll) pointer_.PollComing();
}

void WindowBackend::CountIdleCall(bool buttons_changed) {
  const bool idle = !busy_since_last_call_ && !buttons_changed && KeyQueueEmpty() && !OrderlyEndRequested();
  busy_since_last_call_ = false;
  if (!idle) idle_calls_ = 0;
  else if (idle_calls_ < IdleCallsBeforeWaiting) ++idle_calls_;
}

void WindowBackend::WaitForInput() {
  PumpEvents(MonotonicNanoseconds());
  PresentIfDue(MonotonicNanoseconds());
  if (OrderlyEndRequested() || !KeyQueueEmpty()) return;
  WaitForEvent(WaitBudgetMs(LongestEventWaitMs));
  PumpEvents(MonotonicNanoseconds());
  PresentIfDue(MonotonicNanoseconds());
}

void WindowBackend::Delay(std::uint32_t delay_ms) {
  const std::uint64_t deadline_ns = MonotonicNanoseconds() + std::uint64_t{delay_ms} * 1'000'000;
  for (;;) {
    const std::uint64_t now_ns = MonotonicNanoseconds();
    PumpEvents(now_ns);
    PresentIfDue(now_ns);
    if (now_ns >= deadline_ns) return;
    const auto remaining_ms = static_cast<std::uint32_t>((deadline_ns - now_ns) / 1'000'000);
    if (remaining_ms == 0) {
      SleepUntilMonotonic(deadline_ns);  // under a millisecond left
      continue;
    }
    WaitForEvent(WaitBudgetMs(remaining_ms));
  }
}

void WindowBackend::PumpEvents(std::uint64_t now_ns) {
  next_pump_ns_ = now_ns + PumpIntervalNs;
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event);
}

bool WindowBackend::WaitForEvent(std::uint32_t timeout_ms) {
  SDL_Event event;
  if (SDL_WaitEventTimeout(&event, static_cast<int>(timeout_ms)) == 0) return false;
  HandleEvent(event);
  return true;
}

std::uint32_t WindowBackend::WaitBudgetMs(std::uint32_t longest_ms) const {
  if (!window_.IsOpen()) return longest_ms;
  return frames_.WaitBudgetMs(MonotonicNanoseconds(), SurfaceGeneration(), longest_ms);
}

void WindowBackend::HandleEvent(const SDL_Event& event) {
  busy_since_last_call_ = true;
  switch (event.type) {
    case SDL_QUIT:
      RequestOrderlyEnd();
      break;
    case SDL_WINDOWEVENT:
      HandleWindowEvent(event.window);
      break;
    case SDL_KEYDOWN:
      HandleKeyDown(event.key);
      break;
    case SDL_TEXTINPUT:
      QueueTypedCodes(keyboard_.OnTextInput(event.text.text));
      break;
    case SDL_MOUSEMOTION:
      pointer_.OnMotion(event.motion);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      pointer_.OnButton(event.button);
      break;
    default:
      break;
  }
}

void WindowBackend::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE:
      TraceEvent("window close");
      RequestOrderlyEnd();
      break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      frames_.ContentLost();
      break;
    default:
      break;
  }
}

void WindowBackend::HandleKeyDown(const SDL_KeyboardEvent& event) {
  KeyDown key;
  key.key = event.keysym.sym;
  key.scancode = event.keysym.scancode;
  key.modifiers = event.keysym.mod;
  key.repeat = event.repeat != 0;
  const KeyTranslation translation = keyboard_.OnKeyDown(key);
  if (translation.action == WindowAction::ToggleFullScreen) window_.ToggleFullScreen();
  QueueTypedCodes(translation.codes);
}

void WindowBackend::QueueTypedCodes(const std::vector<std::uint8_t>& codes) {
  if (codes.empty()) return;
  TraceKeyCodes(codes);
  QueueKeyCodes(codes);
}

void WindowBackend::PresentIfDue(std::uint64_t now_ns) {
  const std::uint64_t generation = SurfaceGeneration();
  if (!window_.IsOpen() || !frames_.Due(now_ns, generation)) return;
  window_.Present(SurfacePixels(), TakeChangedArea(), frames_.ContentLostSinceShown());
  frames_.Shown(now_ns, generation);
}

}  // namespace

std::unique_ptr<PlatformBackend> MakeWindowBackend(const WindowOptions& options, std::string& error) {
  auto backend = std::make_unique<WindowBackend>();
  if (!backend->Start(options, error)) return nullptr;
  return backend;
}

}  // namespace quarne
