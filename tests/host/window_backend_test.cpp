// The window backend in process, on SDL's offscreen video driver so that it runs
// without a display; SDL events are pushed as the desktop would send them.
#include "host/window_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>

#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/delay.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/pointer_driver.h"
#include "machine/sound.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using Clock = std::chrono::steady_clock;

class OffscreenWindowBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    // No sound device: the beep must be silent and everything else unchanged.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "no-such-audio-driver");
    std::string error;
    auto backend = MakeWindowBackend(WindowOptions{2}, error);
    ASSERT_NE(backend, nullptr) << "SDL's offscreen video driver gives no window: " << error;
    InstallBackend(std::move(backend));
  }
  void TearDown() override {
    testing::FreshHeadlessMachine();  // destroys the window backend
    SDL_ResetHints();
  }

  static void Push(SDL_Event event) {
    event.common.timestamp = SDL_GetTicks();
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  }
  static void PushButton(Uint32 type, Uint8 button, int window_x, int window_y) {
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = window_x;
    event.button.y = window_y;
    Push(event);
  }
  static void PushKeyDown(SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    Push(event);
  }
  static void PushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    Push(event);
  }
  // Service calls pump events at most once a millisecond.
  static void LetThePumpIntervalPass() { SDL_Delay(2); }
  static double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  }
};

TEST_F(OffscreenWindowBackend, AClickAtScaleTwoReachesTheSurfacePixelUnderItForOnePoll) {
  // Window x 510 and 511 show surface x 255; 512 shows 256 (Start's first pixel).
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 511, 43);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 511, 43);
  PointerReading reading = PointerDriverRead();
  EXPECT_EQ(reading.x, 255);
  EXPECT_EQ(reading.y, 21);
  EXPECT_EQ(reading.buttons, 1);
  EXPECT_EQ(PointerDriverRead().buttons, 0) << "a click is seen by exactly one poll";

  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 512, 42);
  LetThePumpIntervalPass();
  reading = PointerDriverRead();
  EXPECT_EQ(reading.x, 256);
  EXPECT_EQ(reading.y, 21);
  EXPECT_EQ(reading.buttons, 2);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 512, 42);
  LetThePumpIntervalPass();
  EXPECT_EQ(PointerDriverRead().buttons, 2 | 4);
}

TEST_F(OffscreenWindowBackend, KeysAndTextReachReadKeyAsDosCodes) {
  PushKeyDown(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  PushKeyDown(SDLK_q, SDL_SCANCODE_Q, KMOD_LALT);
  PushText("q");
  PushKeyDown(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT);  // full screen, no key
  PushKeyDown(0xE9, SDL_SCANCODE_2, KMOD_NONE);
  PushText("\xC3\xA9");
  LetThePumpIntervalPass();
  ASSERT_TRUE(KeyPressed());
  for (const std::uint8_t expected : {27, 0, 16, 130}) EXPECT_EQ(ReadKey(), expected);
  EXPECT_FALSE(KeyPressed());
}

TEST_F(OffscreenWindowBackend, TheCloseButtonAsksForTheOrderlyEndAndEndsAWaitingReadKey) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Push(close);
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(OrderlyEndRequested());
  EXPECT_LT(MillisecondsSince(start), 1000.0 * testing::RealTimeAllowance());
}

TEST_F(OffscreenWindowBackend, ASignalsOrderlyEndEndsAWaitingReadKeySoon) {
  RequestOrderlyEnd();
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_LT(MillisecondsSince(start), 1000.0 * testing::RealTimeAllowance());
}

TEST_F(OffscreenWindowBackend, DelayWaitsRealTimeAlsoWithTheSilentBeepOn) {
  Sound(1000);
  const Clock::time_point start = Clock::now();
  const std::uint64_t start_us = Backend().NowMicroseconds();
  Delay(150);
  NoSound();
  EXPECT_GE(MillisecondsSince(start), 150.0);
  EXPECT_GE(Backend().NowMicroseconds() - start_us, 150'000u);
  EXPECT_LT(MillisecondsSince(start), 1000.0 * testing::RealTimeAllowance()) << "Delay(150) went far beyond its time";
}

TEST_F(OffscreenWindowBackend, AKeyTypedDuringADelayWaitsForReadKey) {
  PushKeyDown(SDLK_F1, SDL_SCANCODE_F1, KMOD_NONE);
  Delay(20);
  ASSERT_FALSE(KeyQueueEmpty());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 59);
}

TEST_F(OffscreenWindowBackend, RegisterReadsCostTheirTimeInRealTime) {
  const Clock::time_point start = Clock::now();
  for (int read = 0; read < 2000; ++read) Backend().SpendMicroseconds(10);
  EXPECT_GE(MillisecondsSince(start), 20.0);
}

TEST_F(OffscreenWindowBackend, AnIdleRunOfServiceCallsBlocksButReadsBetweenThemDoNot) {
  if (!testing::TestEmulator().empty())
    GTEST_SKIP() << "under " << testing::TestEmulator()
                 << " a call into SDL alone takes milliseconds: blocking and not blocking look alike";
  Clock::time_point start = Clock::now();
  for (int call = 0; call < 200; ++call) {
    KeyPressed();
    Backend().SpendMicroseconds(1);
  }
  EXPECT_LT(MillisecondsSince(start), 100.0) << "service calls between register reads were slowed";

  start = Clock::now();
  for (int call = 0; call < 200; ++call) KeyPressed();
  EXPECT_GE(MillisecondsSince(start), 100.0) << "a screen polling for a key does not block";
}

TEST_F(OffscreenWindowBackend, RegisterReadsSleepRatherThanSpin) {
  const auto cpu_ms = [] {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
  };
  const double cpu_before_ms = cpu_ms();
  const Clock::time_point start = Clock::now();
  Backend().SpendMicroseconds(20'000);
  const double wall_ms = MillisecondsSince(start);
  const double cpu_spent_ms = cpu_ms() - cpu_before_ms;
  EXPECT_GE(wall_ms, 20.0);
  EXPECT_LT(cpu_spent_ms, wall_ms / 4) << "20 ms of reads took " << cpu_spent_ms << " ms of CPU";
}

// The backend's window: the only one, so the first window id that SDL answers to.
SDL_Window* TheWindow() {
  for (Uint32 id = 1; id < 64; ++id) {
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  }
  return nullptr;
}

// The colour of pixel (x, y) of the window's image as "R G B", or "outside".
std::string ImageColour(SDL_Window* window, int x, int y) {
  SDL_Surface* image = SDL_GetWindowSurface(window);
  if (image == nullptr || x < 0 || y < 0 || x >= image->w || y >= image->h) return "outside";
  const auto* at = static_cast<const Uint8*>(image->pixels) + y * image->pitch + x * image->format->BytesPerPixel;
  Uint32 value = 0;
  std::memcpy(&value, at, image->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, image->format, &r, &g, &b);
  return std::to_string(r) + " " + std::to_string(g) + " " + std::to_string(b);
}

TEST_F(OffscreenWindowBackend, TheWindowShowsEachSurfacePixelAsASquareWithBarsAroundAndFollowsChanges) {
  const std::string blue = "0 0 170", white = "255 255 255", light_red = "255 85 85", yellow = "255 255 85",
                    black = "0 0 0";
  SDL_Window* window = TheWindow();
  ASSERT_NE(window, nullptr);
  SetFillPattern(SolidFill, Blue);
  Bar(0, 0, ScreenWidth - 1, ScreenHeight - 1);
  PutPixel(0, 0, White);
  PutPixel(ScreenWidth - 1, ScreenHeight - 1, LightRed);
  Delay(40);
  for (const auto& [x, y] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}}) EXPECT_EQ(ImageColour(window, x, y), white);
  EXPECT_EQ(ImageColour(window, 2, 0), blue);
  EXPECT_EQ(ImageColour(window, 1279, 959), light_red);
  EXPECT_EQ(ImageColour(window, 1277, 959), blue);

  PutPixel(300, 200, Yellow);
  Delay(40);
  for (const auto& [x, y] : {std::pair{600, 400}, {601, 400}, {600, 401}, {601, 401}})
    EXPECT_EQ(ImageColour(window, x, y), yellow) << "a changed pixel";
  EXPECT_EQ(ImageColour(window, 602, 400), blue);
  EXPECT_EQ(ImageColour(window, 0, 0), white) << "an unchanged pixel";

  // 1400 x 1000 holds the surface at 2, centred: 60 columns and 20 rows of bars each side.
  SDL_SetWindowSize(window, 1400, 1000);
  Delay(40);
  EXPECT_EQ(ImageColour(window, 59, 20), black);
  EXPECT_EQ(ImageColour(window, 60, 19), black);
  EXPECT_EQ(ImageColour(window, 60, 20), white);
  EXPECT_EQ(ImageColour(window, 61, 21), white);
  EXPECT_EQ(ImageColour(window, 62, 20), blue);
  EXPECT_EQ(ImageColour(window, 660, 420), yellow);
  EXPECT_EQ(ImageColour(window, 1339, 979), light_red);
  EXPECT_EQ(ImageColour(window, 1340, 979), black);
  EXPECT_EQ(ImageColour(window, 1339, 980), black);
  EXPECT_EQ(ImageColour(window, 1399, 999), black);
}

TEST_F(OffscreenWindowBackend, LocalTimeIsTheSystemClocks) {
  const std::time_t before = std::time(nullptr);
  const CalendarTime now = CalendarAt(Backend().WallClock(), ClockZone::Local);
  const std::time_t after = std::time(nullptr);
  std::tm local{};
  bool matched = false;
  for (std::time_t moment = before; moment <= after; ++moment) {
    localtime_r(&moment, &local);
    matched = matched || (now.year == local.tm_year + 1900 && now.month == local.tm_mon + 1 &&
                          now.day == local.tm_mday && now.day_of_week == local.tm_wday &&
                          now.hour == local.tm_hour && now.minute == local.tm_min && now.second == local.tm_sec);
  }
  EXPECT_TRUE(matched);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LE(now.hundredths, 99);
}

}  // namespace
}  // namespace quarne
