// Costs of the drawing calls the station makes most: a trace column, a label, the
// trace panel restored from its saved image, and a whole-screen fill.

#include <benchmark/benchmark.h>

#include <vector>

#include "machine/graphics.h"

namespace quarne {
namespace {

void StartGraphics() {
  int driver = 0, mode = 0;
  InitGraph(driver, mode, " ");
}

void BM_VerticalLine257(benchmark::State& state) {
  StartGraphics();
  SetColor(LightGreen);
  int x = 0;
  for (auto _ : state) {
    Line(x, 100, x, 356);
    x = (x + 1) & 255;
  }
  benchmark::DoNotOptimize(SurfacePixels()[100 * ScreenWidth]);
}
BENCHMARK(BM_VerticalLine257);

void BM_OutTextXY40Characters(benchmark::State& state) {
  StartGraphics();
  SetColor(White);
  // Accented letters included: the text goes through the UTF-8 decoding.
  const char* text = "Échos détectés : 0123456789 ABCDEFGHIJ!";
  for (auto _ : state) OutTextXY(8, 200, text);
  benchmark::DoNotOptimize(SurfacePixels()[200 * ScreenWidth + 8]);
}
BENCHMARK(BM_OutTextXY40Characters);

void BM_PutImageTracePanel(benchmark::State& state) {
  StartGraphics();
  SetFillPattern(SolidFill, Blue);
  Bar(100, 50, 355, 306);
  std::vector<std::uint8_t> image(ImageSize(100, 50, 355, 306));
  GetImage(100, 50, 355, 306, image);
  for (auto _ : state) PutImage(100, 50, image);
  benchmark::DoNotOptimize(SurfacePixels()[50 * ScreenWidth + 100]);
}
BENCHMARK(BM_PutImageTracePanel);

void BM_FloodFillWholeScreen(benchmark::State& state) {
  StartGraphics();
  int colour = Blue;
  for (auto _ : state) {
    // The border colour never occurs, so every call fills all 640 x 480 pixels.
    SetFillPattern(SolidFill, colour);
    FloodFill(10, 20, White);
    colour = colour == Blue ? Green : Blue;
  }
  benchmark::DoNotOptimize(SurfacePixels()[0]);
}
BENCHMARK(BM_FloodFillWholeScreen);

}  // namespace
}  // namespace quarne
