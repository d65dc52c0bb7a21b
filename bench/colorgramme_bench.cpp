// The colorgramme of a full month: drawn, then encoded as the PNG and the JPEG the
// station writes after each hour.

#include <benchmark/benchmark.h>

#include "files/colorgramme.h"
#include "files/colorgramme_files.h"
#include "files/jpeg_encoding.h"
#include "files/png_encoding.h"

namespace quarne {
namespace {

// Counts of one to four digits in every hour of a 31-day month.
MonthCounts FullMonth() {
  MonthCounts month;
  month.year = 2026;
  month.month = 12;
  month.days_in_month = 31;
  for (int day = 0; day < 31; ++day) {
    for (int hour = 0; hour < HoursPerDay; ++hour) month.hours[day][hour] = (day * 37 + hour * 101) % 2000;
  }
  return month;
}

StationRecord Station() {
  StationRecord station;
  station.observer = "Dupont";
  station.country = "France";
  station.city = "Saint-Étienne";
  station.latitude = 45.434;
  station.longitude = 4.390;
  station.frequency = "143050000";
  station.antenna = "3-element Yagi";
  station.receiver = "SDR";
  station.utc = true;
  return station;
}

void BM_ColorgrammeRender(benchmark::State& bench) {
  const MonthCounts month = FullMonth();
  const StationRecord station = Station();
  for (auto _ : bench) benchmark::DoNotOptimize(RenderColorgramme(month, station, 31));
}
BENCHMARK(BM_ColorgrammeRender)->Unit(benchmark::kMillisecond);

void BM_ColorgrammeRenderAndEncode(benchmark::State& bench) {
  const MonthCounts month = FullMonth();
  const StationRecord station = Station();
  for (auto _ : bench) {
    const RgbImage image = RenderColorgramme(month, station, 31);
    benchmark::DoNotOptimize(PngBytes(image));
    benchmark::DoNotOptimize(JpegBytes(image, ColorgrammeJpegQuality));
  }
}
BENCHMARK(BM_ColorgrammeRenderAndEncode)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quarne
