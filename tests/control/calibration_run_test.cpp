#include "control/calibration_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "acquisition/test_ports.h"
#include "control/snapshot_publication.h"
#include "machine/graphics.h"
#include "machine/keyboard.h"
#include "station/key_codes.h"
#include "screen/main_screen.h"
#include "support/golden_image.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::PixelsEqual;
using testing::PulseRatePort;
using testing::ScriptedSamplesPort;

std::vector<std::uint8_t> Snapshot(int x1, int y1, int x2, int y2) {
  std::vector<std::uint8_t> pixels(ImageSize(x1, y1, x2, y2));
  GetImage(x1, y1, x2, y2, pixels);
  return pixels;
}

// The samples of one window whose level, sum / W + 1, is exactly `level`.
std::vector<int> WindowAtLevel(int level, int w) {
  const int sum = (level - 1) * w;
  std::vector<int> samples(static_cast<std::size_t>(w + 1), sum / (w + 1));
  for (int i = 0; i < sum % (w + 1); ++i) ++samples[static_cast<std::size_t>(i)];
  return samples;
}
constexpr int Coarse = 5, Fine = 29;

class CalibrationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();
    BuildMainScreen();
    state.settings.Language = "GB";
    state.settings.PortName = "COM1";
    state.settings.PortBase = Com1Base;
    state.settings.Threshold = 10;
    state.input.KeyCode = KeyCodePortChosen;
  }
  template <typename Port>
  Port& Install(std::unique_ptr<Port> port) {
    Port& installed = *port;
    InstallSerialBackend(1, std::move(port));
    return installed;
  }
  // The count area as the evaluation paints it for `count`.
  ::testing::AssertionResult CountShown(int count) {
    const auto shown = Snapshot(449, 65, 608, 85);
    SetColor(LightGrey);
    VerticalLines(449, 608, 65, 85);
    char text[16];
    std::snprintf(text, sizeof text, "%6d", count);
    SetColor(Black);
    OutTextXY(450, 75, text);
    const auto expected = Snapshot(449, 65, 608, 85);
    PutImage(449, 65, shown);
    if (shown == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the count area does not show \"" << text << "\"";
  }

  testing::TempFolder folder{true};
  StationState state;
};

TEST_F(CalibrationTest, SteadyPulsesConvergeNear127AndTheCountIsSaved) {
  PulseRatePort& box = Install(std::make_unique<PulseRatePort>(0.01));
  ASSERT_EQ(FullCalibration(state), CalibrationOutcome::Done);
  // Stopping band 130 < sum / 29 + 1 < 135: a mean of 124.7 .. 129.5 pulses a sample.
  EXPECT_GT(state.settings.SamplingCount, 12470);
  EXPECT_LT(state.settings.SamplingCount, 12960);
  EXPECT_TRUE(state.calibration.FineAdjust);
  EXPECT_EQ(box.mcr_writes, std::vector<int>{3});
  const auto config = testing::SplitCrLfLines(testing::ReadFile(folder / "QNC.CFG"));
  ASSERT_GE(config.size(), 2u);
  char count[16];
  std::snprintf(count, sizeof count, "%6.0f", state.settings.SamplingCount);
  EXPECT_EQ(config[1], count);
  EXPECT_TRUE(CountShown(static_cast<int>(state.settings.SamplingCount)));
  EXPECT_TRUE(PixelsEqual(30, 100, 285, 356, Black)) << "the trace panel is blank again";
  EXPECT_TRUE(PixelsEqual(290, 220, 608, 280, Cyan)) << "the legend is erased";
}

TEST_F(CalibrationTest, NoInterfaceClimbs101AWindowAndFailsAtTheFirstEvaluationAt30000OrMore) {
  PulseRatePort& box = Install(std::make_unique<PulseRatePort>(0.0));
  EXPECT_EQ(FullCalibration(state), CalibrationOutcome::Failed);
  // Windows of 6 samples at 128, 229, ..., 128 + 101 * 296 = 30024 reads a sample.
  long long reads = 0;
  for (int window = 0; window <= 296; ++window) reads += 6LL * (128 + 101 * window);
  EXPECT_EQ(box.reads, reads);
  EXPECT_EQ(state.settings.SamplingCount, 30024);
  EXPECT_TRUE(CountShown(30024)) << "the count of the failing window is on screen";
}

TEST_F(CalibrationTest, ASignalTooWeakForTheLimitAddsTheCoarseBoostAndFailsAt60000) {
  Install(std::make_unique<PulseRatePort>(0.0003));  // about 9 pulses a sample at 30000 reads
  EXPECT_EQ(FullCalibration(state), CalibrationOutcome::Failed);
  EXPECT_EQ(state.settings.SamplingCount, 30024 + 28 * 1101) << "1000 + 100 + 1 a window above 30000";
}

TEST_F(CalibrationTest, ASignalTooStrongAt128ReadsFailsAtTheFirstEvaluation) {
  PulseRatePort& box = Install(std::make_unique<PulseRatePort>(1.0));
  EXPECT_EQ(FullCalibration(state), CalibrationOutcome::Failed);
  EXPECT_EQ(box.reads, 6 * 128);
  EXPECT_EQ(state.settings.SamplingCount, 128 - 2000);
  EXPECT_EQ(state.input.KeyCode, KeyCodePortChosen);
}

TEST_F(CalibrationTest, ThePreparedScreenShowsTheReferenceMarksAndTheRedTrace) {
  Install(std::make_unique<PulseRatePort>(1.0));  // six samples of 128, then the failure
  state.samples.SampleIndex = state.samples.PreviousIndex = 0;
  state.samples.PreviousValue = 0;
  FullCalibration(state);
  EXPECT_TRUE(PixelsEqual(37, 227, 285, 227, Cyan)) << "the reference line beyond the trace";
  EXPECT_TRUE(PixelsEqual(30, 100, 30, 228, Red)) << "the first segment, from the previous point";
  EXPECT_TRUE(PixelsEqual(30, 228, 35, 228, Red)) << "six samples of 128";
  EXPECT_TRUE(PixelsEqual(28, 98, 287, 98, White)) << "the trace panel's frame";
  EXPECT_TRUE(PixelsEqual(600, 100, 608, 356, Cyan)) << "the work area";
  EXPECT_EQ(state.samples.SampleIndex, 6);

  const auto drawn = Snapshot(0, 0, 639, 479);
  SetColor(Cyan);
  VerticalLines(290, 608, 220, 240);
  SetColor(Black);
  OutTextXY437(295, 225, "\x11 Reference Level");
  SetColor(Black);
  OutTextXY(110, 75, "Sampling Adjustment           (Max 60000) : ");
  SetColor(White);
  OutTextXY(100, 325, "Wait Please... ");
  EXPECT_EQ(Snapshot(0, 0, 639, 479), drawn) << "the legend, the label and the wait text";
}

struct SearchCase {
  const char* name;
  std::vector<std::vector<int>> windows;
  CalibrationOutcome outcome;
  double final_count;
};

void PrintTo(const SearchCase& c, std::ostream* out) { *out << c.name; }

std::vector<int> Samples(const SearchCase& c) {
  std::vector<int> all;
  for (const auto& window : c.windows) all.insert(all.end(), window.begin(), window.end());
  return all;
}

class SearchStepTest : public CalibrationTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchStepTest, TheControllerStepsAsItsLevelsSay) {
  const SearchCase& c = GetParam();
  const std::vector<int> samples = Samples(c);
  ScriptedSamplesPort& box = Install(std::make_unique<ScriptedSamplesPort>(samples, 0));
  EXPECT_EQ(FullCalibration(state), c.outcome);
  EXPECT_EQ(state.settings.SamplingCount, c.final_count);
  EXPECT_EQ(box.samples_begun, static_cast<int>(samples.size())) << "it ends on the window that decides";
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SearchStepTest,
    ::testing::Values(
        // 128 -> +10 fine +1 = 139; 135 is no stop: +1 = 140; 132 stops: 141.
        SearchCase{"Level135DoesNotStop",
                   {WindowAtLevel(129, Coarse), WindowAtLevel(135, Fine), WindowAtLevel(132, Fine)},
                   CalibrationOutcome::Done, 141},
        SearchCase{"Level150DoesNotSubtract",
                   {WindowAtLevel(150, Coarse), WindowAtLevel(128, Coarse), WindowAtLevel(132, Fine)},
                   CalibrationOutcome::Done, 141},
        SearchCase{"Level151SubtractsAndFailsBelowZero", {WindowAtLevel(151, Coarse)},
                   CalibrationOutcome::Failed, 128 - 2000},
        SearchCase{"TheStopBandNeedsFineMode",
                   {WindowAtLevel(132, Coarse), WindowAtLevel(130, Coarse), WindowAtLevel(134, Fine)},
                   CalibrationOutcome::Done, 141},
        SearchCase{"Level125IsLow",
                   {WindowAtLevel(125, Coarse), WindowAtLevel(128, Coarse), WindowAtLevel(131, Fine)},
                   CalibrationOutcome::Done, 241},
        SearchCase{"FineModeAddsTheLowStepAndLeavesOnOvershoot",
                   {WindowAtLevel(127, Coarse), WindowAtLevel(100, Fine), WindowAtLevel(128, Fine),
                    WindowAtLevel(140, Fine), WindowAtLevel(151, Fine)},
                   CalibrationOutcome::Failed, 128 + 11 + 101 + 11 + 1 - 2000}),
    [](const ::testing::TestParamInfo<SearchCase>& case_info) { return std::string(case_info.param.name); });

struct AbortCase {
  const char* script;
  std::uint8_t key_code;
};
void PrintTo(const AbortCase& c, std::ostream* out) { *out << '"' << c.script << '"'; }

class AbortKeyTest : public CalibrationTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortKeyTest, AQuitCodeBetweenSamplesAbortsAtOnce) {
  Install(std::make_unique<PulseRatePort>(0.01));
  testing::QueueScriptForTest(GetParam().script);
  EXPECT_EQ(FullCalibration(state), CalibrationOutcome::Aborted);
  EXPECT_EQ(state.input.KeyCode, GetParam().key_code);
  EXPECT_LT(testing::VirtualMicroseconds(), 1'020'100u) << "at the first key test after the key";
}

// The power-up wait ends at 1 s; a key test costs 50 us, so a key at 1.01 s comes
// some 200 samples into the search, well before it could converge.
INSTANTIATE_TEST_SUITE_P(Codes, AbortKeyTest,
                         ::testing::Values(AbortCase{"1.01 key Esc", KeyEsc}, AbortCase{"1.01 code 45", KeyAltX},
                                           AbortCase{"1.01 code 16", KeyAltQ},
                                           AbortCase{"1.01 key Enter\n1.02 key Esc", KeyEsc},
                                           AbortCase{"1.02 close", KeyCodePortChosen}));

TEST_F(CalibrationTest, OtherKeysAreSwallowedAndTheSearchGoesOn) {
  Install(std::make_unique<PulseRatePort>(0.01));
  testing::QueueScriptForTest("1.01 key Enter\n1.012 key x\n1.014 key F1");
  EXPECT_EQ(FullCalibration(state), CalibrationOutcome::Done);
  EXPECT_EQ(state.input.KeyCode, KeyCodeNeutral);
  EXPECT_TRUE(KeyQueueEmpty()) << "F1's 0 and 59 were both read and dropped";
}

TEST_F(CalibrationTest, RecalibrationStartsAgainFrom128OnTheScreenAsItIs) {
  std::vector<int> samples = WindowAtLevel(128, Coarse);
  const std::vector<int> fine = WindowAtLevel(132, Fine);
  samples.insert(samples.end(), fine.begin(), fine.end());
  ScriptedSamplesPort& box = Install(std::make_unique<ScriptedSamplesPort>(samples, 0));
  state.settings.SamplingCount = 20000;
  state.samples.SampleIndex = 255;
  state.samples.PreviousIndex = 254;
  state.samples.PreviousValue = 127;
  EXPECT_EQ(Recalibration(state), CalibrationOutcome::Done);
  EXPECT_EQ(state.settings.SamplingCount, 140);
  EXPECT_TRUE(box.mcr_writes.empty()) << "the lines are already raised";
  EXPECT_LT(testing::VirtualMicroseconds(), 10'000u) << "no power-up wait";
  EXPECT_EQ(state.samples.SampleIndex, 35) << "the first sample wrapped the trace";
}

// The status page's /screen.png while the first calibration runs, before any block.
TEST_F(CalibrationTest, TheCalibrationScreenIsPublishedForThePageAtARateOfItsOwn) {
  for (const bool watched : {false, true}) {
    SCOPED_TRACE(watched ? "watched" : "unwatched");
    auto board = std::make_shared<SnapshotBoard>();
    PublishOn(board);
    const auto steady_ns = [] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
    const std::int64_t asked = steady_ns();
    if (watched) board->screen_watch.Watch(asked, 60'000'000'000);
    Install(std::make_unique<PulseRatePort>(0.01));
    ASSERT_EQ(FullCalibration(state), CalibrationOutcome::Done);
    const std::int64_t took_ns = steady_ns() - asked;
    PublishOn(nullptr);

    const ScreenCopy copy = board->screen.Read([](const ScreenCopy& s) { return s; });
    ASSERT_GT(copy.copies, 0u) << "a screen to show";
    bool legend = false;  // erased at the end of the search, so copied during it
    for (int y = 220; y <= 280; ++y)
      for (int x = 290; x <= 608; ++x) legend |= copy.pixels[static_cast<std::size_t>(y * ScreenWidth + x)] != Cyan;
    EXPECT_TRUE(legend) << "the calibration's screen";
    EXPECT_EQ(board->figures.Read([](const StationSnapshot& s) { return s.published; }), 0u)
        << "the figures wait for the first block";
    if (watched) {
      EXPECT_GE(board->screen_watch.UpToDateAt(), asked) << "a reader's wait for a fresh copy ends";
      EXPECT_LE(copy.copies, static_cast<std::uint64_t>(took_ns / 100'000'000 + 2)) << "ten copies a second at most";
    } else {
      EXPECT_EQ(copy.copies, 1u) << "unwatched, the first copy alone";
    }
  }
}

}  // namespace
}  // namespace quarne
