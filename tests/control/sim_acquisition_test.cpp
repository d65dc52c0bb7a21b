// The station's acquisition against the simulated interface box, end to end: the
// calibration on the default box, block timing, and echo detection against the
// echoes the box logged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/block_analysis.h"
#include "control/calibration_run.h"
#include "acquisition/sampling.h"
#include "control/sample_acquisition.h"
#include "machine/graphics.h"
#include "machine/png_writer.h"
#include "boxes/serial_backends.h"
#include "machine/trace.h"
#include "screen/main_screen.h"
#include "support/golden_image.h"
#include "support/test_support.h"
#include "support/traced_echoes.h"

namespace quarne {
namespace {

using testing::VirtualMicroseconds;

// Where the screen shots of this suite are left for a person to look at: the build folder.
std::filesystem::path ShotFolder() {
  static const std::filesystem::path folder = std::filesystem::path(QUARNE_BINARY).parent_path() / "acquisition-shots";
  std::filesystem::create_directories(folder);
  return folder;
}

struct StationOnSim {
  explicit StationOnSim(const std::string& source, std::time_t start = testing::LocalTime(2003, 1, 5, 5, 0, 0)) {
    testing::FreshHeadlessMachine(start);
    BuildMainScreen();
    std::string error;
    auto box = MakeSerialBackend(1, source, error);
    EXPECT_NE(box, nullptr) << error;
    InstallSerialBackend(1, std::move(box));
    state.settings.Language = "GB";
    state.settings.PortName = "COM1";
    state.settings.PortBase = Com1Base;
    state.settings.Threshold = 10;
    state.chart.ChartScale = 1.0;
  }
  testing::TempFolder folder{true};
  StationState state;
};

TEST(SimAcquisition, TheDefaultBoxCalibratesToACountBetween5000And30000AndABlockLastsAFewSeconds) {
  StationOnSim station("sim");
  ASSERT_EQ(FullCalibration(station.state), CalibrationOutcome::Done);
  EXPECT_GE(station.state.settings.SamplingCount, 5000);
  EXPECT_LE(station.state.settings.SamplingCount, 30000);

  station.state.samples.SampleIndex = station.state.samples.PreviousIndex = 0;
  const std::uint64_t start_us = VirtualMicroseconds();
  while (!AcquireSample(station.state)) {
  }
  const double block_s = static_cast<double>(VirtualMicroseconds() - start_us) / 1e6;
  EXPECT_GT(block_s, 1.0);
  EXPECT_LT(block_s, 10.0);
  AnalyseBlock(station.state);
  EXPECT_NEAR(station.state.block.Flux, 127, 15) << "the floor sits near the reference level";
  std::printf("[ sim ] calibrated SamplingCount %.0f, a block of 255 samples in %.2f s, Flux %d\n",
              station.state.settings.SamplingCount, block_s, station.state.block.Flux);
}

TEST(SimAcquisition, ACalibrationLeavesItsRedTraceReferenceLineAndLegendUntilItsFinish) {
  // A first run finds when the search ends; the second, identical, takes its shot at
  // the key test before the last sample, the last moment before the finish clears
  // the trace panel and the legend.
  const std::filesystem::path shot_folder = ShotFolder();
  double final_count = 0;
  std::uint64_t done_us = 0;
  {
    StationOnSim first("sim");
    ASSERT_EQ(FullCalibration(first.state), CalibrationOutcome::Done);
    final_count = first.state.settings.SamplingCount;
    done_us = VirtualMicroseconds();
    EXPECT_TRUE(testing::PixelsEqual(30, 100, 285, 356, Black)) << "the finish blanks the trace panel";
    EXPECT_TRUE(testing::PixelsEqual(290, 220, 608, 280, Cyan)) << "and erases the legend";
    ASSERT_TRUE(WriteScreenPng((shot_folder / "calibration-done.png").string()));
  }
  const std::filesystem::path shot = shot_folder / "calibration-last-sample.png";
  std::filesystem::remove(shot);
  StationOnSim second("sim");
  // The last sample took final_count - 1 reads of 1 us (only the creep followed it).
  const std::uint64_t last_key_test_us = done_us - static_cast<std::uint64_t>(final_count - 1);
  char script[512];
  std::snprintf(script, sizeof script, "%.6f shot %s", static_cast<double>(last_key_test_us - 10) / 1e6,
                shot.c_str());
  testing::QueueScriptForTest(script);
  ASSERT_EQ(FullCalibration(second.state), CalibrationOutcome::Done);
  EXPECT_EQ(VirtualMicroseconds(), done_us) << "the same box, the same run";

  const auto image = testing::ReadPngRgb(shot.string());
  ASSERT_TRUE(image) << "no shot in " << shot;
  const auto colour_at = [&](int x, int y) {
    const std::uint8_t* rgb = &image->rgb[(static_cast<std::size_t>(y) * 640 + x) * 3];
    for (int c = 0; c < 16; ++c)
      if (VgaPalette[c].r == rgb[0] && VgaPalette[c].g == rgb[1] && VgaPalette[c].b == rgb[2]) return c;
    return -1;
  };
  int red = 0, cyan_on_line = 0, black_in_legend = 0;
  for (int y = 100; y <= 356; ++y)
    for (int x = 30; x <= 285; ++x) red += colour_at(x, y) == Red;
  for (int x = 30; x <= 285; ++x) cyan_on_line += colour_at(x, 227) == Cyan;
  for (int y = 225; y < 233; ++y)
    for (int x = 295; x < 295 + 8 * 17; ++x) black_in_legend += colour_at(x, y) == Black;
  EXPECT_GT(red, 100) << "the red calibration trace";
  EXPECT_GT(cyan_on_line, 150) << "the reference line, where the trace does not cross it";
  EXPECT_GT(black_in_legend, 150) << "\"◄ Reference Level\"";
  std::printf("[ sim ] shot before the finish: %s (%d red trace pixels, %d of the line's 256 cyan)\n",
              shot.c_str(), red, cyan_on_line);
}

TEST(SimAcquisition, AWeakSignalOrNoBoxFailsTheCalibration) {
  for (const char* source : {"sim:signal=weak", "sim:signal=none"}) {
    StationOnSim station(source);
    EXPECT_EQ(FullCalibration(station.state), CalibrationOutcome::Failed) << source;
    EXPECT_GE(station.state.settings.SamplingCount, 30000) << source;
  }
}

using testing::TracedEcho;
using testing::TracedEchoes;

struct Block {
  double start_s, end_s;
  bool echo;
};

// An echo stands out of the noise from its start for about two decay times.
bool Overlaps(const TracedEcho& echo, const Block& block) {
  return echo.at_s < block.end_s && echo.at_s + 0.05 + 2.0 * echo.seconds > block.start_s;
}

struct EchoClass {
  const char* name;
  double low_peak, high_peak;
  int logged = 0, found = 0;
};

struct DawnDetections {
  EchoClass classes[3] = {{"faint (peak < 1.15)", 0.0, 1.15}, {"medium (1.15 to 1.4)", 1.15, 1.4},
                          {"strong (1.4 and up)", 1.4, 99.0}};
  int blocks = 0, echoes = 0, detections = 0, unexplained = 0;
};

// Two hours around the dawn peak on the box of `source`, at Threshold 10: each
// logged echo found or not, each block counted as an echo explained or not.
void AddDawnRun(const std::string& source, DawnDetections& totals) {
  StationOnSim station(source, testing::LocalTime(2003, 1, 5, 4, 0, 0));
  OpenTrace((station.folder / "trace").c_str());
  ASSERT_EQ(FullCalibration(station.state), CalibrationOutcome::Done) << source;
  station.state.samples.SampleIndex = station.state.samples.PreviousIndex = 0;
  station.state.samples.PreviousValue = ReferenceLevel;
  const double acquisition_start_s = static_cast<double>(VirtualMicroseconds()) / 1e6;
  std::vector<Block> blocks;
  double block_start_s = acquisition_start_s;
  while (static_cast<double>(VirtualMicroseconds()) / 1e6 < acquisition_start_s + 7200.0) {
    if (!AcquireSample(station.state)) continue;
    const std::int16_t echoes_before = station.state.hour.EchoCount;
    AnalyseBlock(station.state);
    const double now_s = static_cast<double>(VirtualMicroseconds()) / 1e6;
    blocks.push_back({block_start_s, now_s, station.state.hour.EchoCount > echoes_before});
    block_start_s = now_s;
    if (station.state.block.RecalibrationRequest) {
      station.state.block.RecalibrationRequest = false;
      ASSERT_EQ(Recalibration(station.state), CalibrationOutcome::Done) << source;
    }
    ResetTrace(station.state);
  }
  CloseTrace();

  std::vector<TracedEcho> echoes;
  for (const TracedEcho& echo : TracedEchoes(station.folder / "trace"))
    if (echo.at_s >= acquisition_start_s) echoes.push_back(echo);
  for (const TracedEcho& echo : echoes) {
    const bool found =
        std::any_of(blocks.begin(), blocks.end(), [&](const Block& b) { return b.echo && Overlaps(echo, b); });
    for (EchoClass& c : totals.classes) {
      if (echo.peak < c.low_peak || echo.peak >= c.high_peak) continue;
      ++c.logged;
      c.found += found;
    }
  }
  int detections = 0;
  for (const Block& block : blocks) {
    if (!block.echo) continue;
    ++detections;
    totals.unexplained +=
        std::none_of(echoes.begin(), echoes.end(), [&](const TracedEcho& e) { return Overlaps(e, block); });
  }
  EXPECT_EQ(station.state.hour.EchoCount, detections) << source;
  totals.blocks += static_cast<int>(blocks.size());
  totals.echoes += static_cast<int>(echoes.size());
  totals.detections += detections;
}

TEST(SimAcquisition, EchoesDetectedAtThreshold10MatchTheEchoesTheBoxLogged) {
  DawnDetections totals;
  for (const char* source : {"sim:seed=7,echoes=100", "sim:seed=8,echoes=100", "sim:seed=9,echoes=100"}) {
    AddDawnRun(source, totals);
  }
  std::printf("[ sim ] 3 skies, 2 h at dawn each, Threshold 10: %d blocks, %d echoes logged, %d blocks counted as "
              "echoes, %d of them with no logged echo\n",
              totals.blocks, totals.echoes, totals.detections, totals.unexplained);
  for (const EchoClass& c : totals.classes)
    std::printf("[ sim ]   %-22s %4d logged, %4d detected (%.0f %%)\n", c.name, c.logged, c.found,
                c.logged > 0 ? 100.0 * c.found / c.logged : 0.0);

  // A strong echo that fills much of a block lifts the mean with the midrange, so
  // the test of their distance misses some of the longest; the rest are counted.
  EXPECT_GE(totals.classes[2].found, 0.8 * totals.classes[2].logged) << "strong echoes are counted";
  EXPECT_LE(totals.classes[0].found, 0.3 * totals.classes[0].logged) << "faint ones mostly stay in the noise";
  EXPECT_LE(totals.unexplained, 0.05 * totals.detections + 2) << "the noise alone rarely passes Threshold 10";
}

}  // namespace
}  // namespace quarne
