#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>

#include "machine/backend.h"
#include "machine/graphics.h"
#include "host/real_time.h"
#include "host/sdl_window.h"
#include "host/window_backend.h"

namespace quarne {
namespace {

// The desktop's video driver when there is a display, else SDL's offscreen one,
// so that the figures exist on a machine without a display too.
bool StartVideo(benchmark::State& state) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  state.SkipWithError((std::string("no SDL video driver, not even offscreen: ") + SDL_GetError()).c_str());
  return false;
}

void DrawSomething() {
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
  SetColor(White);
  for (int y = 0; y < ScreenHeight; y += 7) Line(0, y, ScreenWidth - 1, ScreenHeight - 1 - y);
}

// Video started, something drawn, a window at scale 2; false (benchmark skipped) when
// no window opens.
bool OpenDrawnWindow(benchmark::State& state, SdlWindow& window) {
  if (!StartVideo(state)) return false;
  DrawSomething();
  std::string error;
  if (window.Open(2, error)) return true;
  state.SkipWithError(error.c_str());
  SDL_Quit();
  return false;
}

// One frame in which a trace column changed: that area converted, scaled and sent.
void BM_PresentChangedColumn(benchmark::State& state) {
  SdlWindow window;
  if (!OpenDrawnWindow(state, window)) return;
  window.Present(SurfacePixels(), TakeChangedArea(), true);
  int x = 0;
  for (auto _ : state) {
    SetColor(static_cast<int>(SurfaceGeneration() & 15));
    Line(x, 100, x, 300);
    x = (x + 1) % ScreenWidth;
    window.Present(SurfacePixels(), TakeChangedArea(), false);
  }
  window.Close();
  SDL_Quit();
}
BENCHMARK(BM_PresentChangedColumn)->Unit(benchmark::kMicrosecond);

// One frame in which every pixel changed, at scale 2.
void BM_PresentWholeFrameAtScaleTwo(benchmark::State& state) {
  SdlWindow window;
  if (!OpenDrawnWindow(state, window)) return;
  window.Present(SurfacePixels(), TakeChangedArea(), true);
  for (auto _ : state) {
    PutPixel(1, 1, static_cast<int>(SurfaceGeneration() & 15));
    window.Present(SurfacePixels(), SurfaceArea{0, 0, ScreenWidth - 1, ScreenHeight - 1}, false);
  }
  window.Close();
  SDL_Quit();
}
BENCHMARK(BM_PresentWholeFrameAtScaleTwo)->Unit(benchmark::kMicrosecond);

// A KeyPressed service call when the surface has not changed and no event waits.
void BM_ServiceCallWithNothingToDo(benchmark::State& state) {
  if (!StartVideo(state)) return;
  DrawSomething();
  std::string error;
  auto backend = MakeWindowBackend(WindowOptions{2}, error);
  if (!backend) {
    state.SkipWithError(error.c_str());
    SDL_Quit();
    return;
  }
  // Lets the first frame and the window's own start-up events go by.
  for (int i = 0; i < 50; ++i) {
    backend->Delay(2);
    backend->OnServiceCall(ServiceCall::KeyPressed);
  }
  for (auto _ : state) backend->OnServiceCall(ServiceCall::KeyPressed);
  backend.reset();
}
BENCHMARK(BM_ServiceCallWithNothingToDo)->Unit(benchmark::kNanosecond);

// A register read that costs nothing: the pacing's own overhead.
void BM_SpendNoMicroseconds(benchmark::State& state) {
  ReadPacer pacer;
  for (auto _ : state) pacer.Spend(0);
}
BENCHMARK(BM_SpendNoMicroseconds)->Unit(benchmark::kNanosecond);

// A register read of the simulated box (1 us): should take 1 us on average.
void BM_SpendOneMicrosecond(benchmark::State& state) {
  ReadPacer pacer;
  for (auto _ : state) pacer.Spend(1);
}
BENCHMARK(BM_SpendOneMicrosecond)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace quarne
