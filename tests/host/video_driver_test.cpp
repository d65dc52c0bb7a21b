// The window opens only on a video driver that shows it, unless the driver was
// asked for by name (as these tests ask for the offscreen one).
#include "host/video_driver.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "host/sdl_window.h"

namespace quarne {
namespace {

TEST(VideoDriver, TheDriversSdlFallsBackToWithoutADisplayShowNothing) {
  for (const char* driver : {"offscreen", "dummy", "evdev", "Offscreen"})
    EXPECT_TRUE(VideoDriverShowsNothing(driver)) << driver;
  for (const char* driver : {"x11", "wayland", "KMSDRM", "RPI", "directfb", ""})
    EXPECT_FALSE(VideoDriverShowsNothing(driver)) << driver;
}

TEST(VideoDriver, OneThatShowsNothingIsRefusedUnlessNamed) {
  EXPECT_FALSE(VideoDriverAcceptable("offscreen", ""));
  EXPECT_FALSE(VideoDriverAcceptable("dummy", ""));
  EXPECT_FALSE(VideoDriverAcceptable("evdev", ""));
  EXPECT_FALSE(VideoDriverAcceptable("offscreen", "x11"));
  EXPECT_FALSE(VideoDriverAcceptable("offscreen", "offscreenx"));
  EXPECT_FALSE(VideoDriverAcceptable("offscreen", "x11,wayland"));
  EXPECT_TRUE(VideoDriverAcceptable("offscreen", "offscreen"));
  EXPECT_TRUE(VideoDriverAcceptable("offscreen", "OFFSCREEN"));
  EXPECT_TRUE(VideoDriverAcceptable("dummy", "x11,dummy"));
  EXPECT_TRUE(VideoDriverAcceptable("dummy", "x11, dummy "));
}

TEST(VideoDriver, OneThatShowsTheWindowIsTakenNamedOrNot) {
  EXPECT_TRUE(VideoDriverAcceptable("x11", ""));
  EXPECT_TRUE(VideoDriverAcceptable("wayland", ""));
  EXPECT_TRUE(VideoDriverAcceptable("KMSDRM", ""));
  EXPECT_TRUE(VideoDriverAcceptable("x11", "x11"));
}

TEST(VideoDriver, TheWindowRefusesTheOffscreenDriverWhenNothingNamesIt) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  // Started on offscreen, now as if SDL had chosen it by itself.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  std::string error;
  {
    SdlWindow window;
    EXPECT_FALSE(window.Open(1, error));
    EXPECT_FALSE(window.IsOpen());
  }
  EXPECT_NE(error.find("offscreen"), std::string::npos) << error;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  {
    SdlWindow window;
    EXPECT_TRUE(window.Open(1, error)) << error;
    EXPECT_TRUE(window.IsOpen());
  }
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_ResetHints();
}

}  // namespace
}  // namespace quarne
