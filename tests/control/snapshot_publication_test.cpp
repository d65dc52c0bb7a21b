// What the loop publishes for the status page at a block end: the day file's counts
// read at the hour start with the running hour live, the health figures, and the
// screen only while someone watches it.

#include "control/snapshot_publication.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <random>
#include <string>

#include "control/hour_change.h"
#include "files/files_test_support.h"
#include "machine/delay.h"
#include "machine/graphics.h"

namespace quarne {
namespace {

using testing::DayFileBytes;
using testing::LocalTime;

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

constexpr std::int64_t MinuteNs = 60'000'000'000;

class SnapshotPublication : public testing::StationFolder {
 protected:
  void SetUp() override {
    StationFolder::SetUp();
    PublishOn(board);
    state.settings.PortName = "COM1";
    state.settings.Threshold = 10;
    state.settings.SamplingCount = 12566;
    state.block.FluxText = "127";
    state.block.Midrange = 127;
    Write("sauve", "05012003\r\n");
    Write("05012003.sta", DayFileBytes());
  }
  void TearDown() override { PublishOn(nullptr); }

  StationSnapshot Latest() const {
    return board->figures.Read([](const StationSnapshot& s) { return s; });
  }
  ScreenCopy LatestScreen() const {
    return board->screen.Read([](const ScreenCopy& s) { return s; });
  }
  // The day's counts as status.json would list them.
  static std::string Today(const StationSnapshot& s) {
    std::string list;
    for (const auto& count : s.today) list += (count ? std::to_string(*count) : "-") + " ";
    return list;
  }

  std::shared_ptr<SnapshotBoard> board = std::make_shared<SnapshotBoard>();
};

TEST_F(SnapshotPublication, TheDayFileOfTheHourStartWithTheRunningHourLive) {
  Write("05012003.sta", DayFileBytes({{3, "12"}, {7, "0"}, {9, "?"}, {10, "4"}}));
  StartHour(state);
  ASSERT_EQ(state.hour.EchoCount, 4) << "the hour resumed from its day-file line";
  state.hour.EchoCount = 6;
  PublishSnapshot(state);
  const StationSnapshot s = Latest();
  EXPECT_EQ(Today(s), "- - - 12 - - - 0 - - 6 - - - - - - - - - - - - - ");
  EXPECT_EQ(s.published, 1u);
  EXPECT_EQ(s.current_hour, 10);
  EXPECT_EQ(s.hour_count, 6);
  EXPECT_EQ(s.day_stamp, "05012003");
  EXPECT_EQ(s.day_file, "05012003.sta");
  EXPECT_EQ(s.monthly_report, "RMOB0103.txt");
  EXPECT_EQ(s.port, "COM1");
  EXPECT_EQ(s.threshold, 10);
  EXPECT_EQ(s.sampling_count, 12566);
  EXPECT_FALSE(s.universal_time);
  const std::int64_t start = LocalTime(2003, 1, 5, 10, 30, 0);
  EXPECT_GE(s.wall_clock_s, start);
  EXPECT_LE(s.wall_clock_s, start + 5) << "the station's clock: virtual time here";
  EXPECT_EQ(s.wall_clock_s - start, s.uptime_s);
  EXPECT_FALSE(s.last_echo_s) << "no echo seen since the start";
}

TEST_F(SnapshotPublication, AChangeOfHourBringsTheWrittenHourInAndTheNewOneLive) {
  StartHour(state);
  state.hour.EchoCount = 6;
  PublishSnapshot(state);
  // The last block of hour 10 counts an echo; the change of hour follows in the same block end.
  state.hour.EchoCount = 9;
  WriteHourAndReports(state);
  Delay(30 * 60 * 1000);
  StartHour(state);
  ASSERT_EQ(state.hour.CurrentHour, 11);
  PublishSnapshot(state);
  const StationSnapshot s = Latest();
  EXPECT_EQ(Today(s), "- - - - - - - - - - 9 0 - - - - - - - - - - - - ");
  EXPECT_EQ(s.current_hour, 11);
  EXPECT_EQ(s.hour_count, 0);
  ASSERT_TRUE(s.last_echo_s) << "the echo of the hour's last block";
  EXPECT_EQ(*s.last_echo_s, s.wall_clock_s);
}

TEST_F(SnapshotPublication, TheLastEchoIsTheLastBlockEndWhoseCountGrew) {
  StartHour(state);
  PublishSnapshot(state);
  PublishSnapshot(state);
  EXPECT_FALSE(Latest().last_echo_s);
  ++state.hour.EchoCount;
  PublishSnapshot(state);
  const std::int64_t echo_at = Latest().wall_clock_s;
  EXPECT_EQ(Latest().last_echo_s, echo_at);
  Delay(10'000);
  PublishSnapshot(state);
  state.hour.EchoCount = 0;  // a Reset
  PublishSnapshot(state);
  const StationSnapshot s = Latest();
  EXPECT_GE(s.wall_clock_s, echo_at + 10);
  EXPECT_EQ(s.last_echo_s, echo_at) << "neither a block without echo nor a lower count is an echo";
}

struct SignalCase {
  const char* flux_text;
  std::int16_t midrange;
  bool signal;
};

void PrintTo(const SignalCase& c, std::ostream* out) { *out << c.flux_text << " / " << c.midrange; }

class SnapshotSignal : public SnapshotPublication, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SnapshotSignal, IsLostExactlyWhenTheStationWarnsOfIt) {
  StartHour(state);
  state.block.FluxText = GetParam().flux_text;
  state.block.Midrange = GetParam().midrange;
  PublishSnapshot(state);
  EXPECT_EQ(Latest().signal, GetParam().signal);
}

INSTANTIATE_TEST_SUITE_P(Table, SnapshotSignal,
                         ::testing::Values(SignalCase{"0", 0, false}, SignalCase{"0", 3, true},
                                           SignalCase{"12", 0, true}, SignalCase{"127", 127, true}));

bool SameAsSurface(const ScreenCopy& copy) {
  return std::equal(copy.pixels.begin(), copy.pixels.end(), SurfacePixels());
}

TEST_F(SnapshotPublication, TheScreenIsCopiedWhileWatchedWhenItChangedAndOnceUnwatched) {
  StartHour(state);
  PublishSnapshot(state);
  EXPECT_EQ(LatestScreen().copies, 1u) << "a first copy, for whoever comes";
  EXPECT_TRUE(SameAsSurface(LatestScreen()));
  SetColor(Red);
  Line(0, 470, 20, 470);
  PublishSnapshot(state);
  EXPECT_EQ(LatestScreen().copies, 1u) << "nobody watches: no copy at every block";

  const std::int64_t asked = SteadyNowNs();
  ASSERT_TRUE(board->screen_watch.Watch(asked, MinuteNs));
  PublishSnapshot(state);
  ScreenCopy copy = LatestScreen();
  EXPECT_EQ(copy.copies, 2u);
  EXPECT_TRUE(SameAsSurface(copy));
  EXPECT_GE(board->screen_watch.UpToDateAt(), asked);

  const std::int64_t unchanged_at = board->screen_watch.UpToDateAt();
  PublishSnapshot(state);
  EXPECT_EQ(LatestScreen().copies, 2u) << "an unchanged screen is not copied again";
  EXPECT_GT(board->screen_watch.UpToDateAt(), unchanged_at) << "but the copy is known to be up to date";

  SetColor(Red);
  Line(600, 470, 639, 479);
  PublishSnapshot(state);
  copy = LatestScreen();
  EXPECT_EQ(copy.copies, 3u);
  EXPECT_EQ(copy.pixels[479 * 640 + 639], Red);
  EXPECT_TRUE(SameAsSurface(copy));

  board->screen_watch.Watch(SteadyNowNs() - 2 * MinuteNs, MinuteNs);
  SetColor(Yellow);
  Line(0, 0, 10, 0);
  PublishSnapshot(state);
  EXPECT_EQ(LatestScreen().copies, 3u) << "the watch ended";
}

TEST_F(SnapshotPublication, EveryCopyIsTheWholeScreenOfItsBlockEndThoughOnlyWhatChangedIsCopied) {
  ASSERT_TRUE(board->screen_watch.Watch(SteadyNowNs(), 10 * MinuteNs));
  StartHour(state);
  std::mt19937 random(5);
  auto any = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
  int compared = 0;
  for (int block = 0; block < 400; ++block) {
    for (int bars = any(4); bars > 0; --bars) {
      SetFillPattern(SolidFill, any(16));
      Bar(any(640), any(480), any(640), any(480));
    }
    PublishSnapshot(state);
    // Reads at odd moments, so that the writer's slots take turns in every order.
    if (any(3) == 0) {
      EXPECT_TRUE(SameAsSurface(LatestScreen())) << "block " << block;
      ++compared;
    }
  }
  EXPECT_GT(compared, 100);
  EXPECT_TRUE(SameAsSurface(LatestScreen()));
}

TEST_F(SnapshotPublication, WithoutABoardNothingIsPublished) {
  StartHour(state);
  PublishSnapshot(state);
  PublishOn(nullptr);
  PublishSnapshot(state);
  EXPECT_EQ(Latest().published, 1u);
}

}  // namespace
}  // namespace quarne
