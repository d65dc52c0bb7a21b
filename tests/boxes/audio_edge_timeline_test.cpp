// The lock-free queue and the timeline that carry pulse edges from the capture
// thread to the station's reads.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "boxes/pulse_edge_timeline.h"
#include "boxes/spsc_queue.h"

namespace quarne {
namespace {

TEST(AudioSpscQueue, KeepsOrderRefusesWhenFullAndWrapsAround) {
  SpscQueue<std::uint64_t, 8> queue;
  std::uint64_t next_in = 0, next_out = 0;
  for (int round = 0; round < 5; ++round) {
    while (queue.TryPush(next_in)) ++next_in;
    EXPECT_EQ(queue.SizeApprox(), 8u);
    // Drain a few, so the next round's pushes wrap at a different place.
    for (int i = 0; i < 3 + round; ++i) {
      std::uint64_t value = 0;
      ASSERT_TRUE(queue.TryPop(value));
      EXPECT_EQ(value, next_out++);
    }
  }
  std::uint64_t value = 0;
  while (queue.TryPop(value)) EXPECT_EQ(value, next_out++);
  EXPECT_EQ(next_out, next_in);
  EXPECT_EQ(queue.Front(), nullptr);
}

TEST(AudioSpscQueue, TwoThreadsPassEveryValueOnceInOrder) {
  constexpr std::uint64_t Count = 2'000'000;
  SpscQueue<std::uint64_t, 1024> queue;
  std::thread producer([&] {
    for (std::uint64_t value = 1; value <= Count;)
      if (queue.TryPush(value)) ++value;
  });
  std::uint64_t expected = 1;
  bool in_order = true;
  while (expected <= Count) {
    std::uint64_t value = 0;
    if (!queue.TryPop(value)) continue;
    in_order = in_order && value == expected;
    ++expected;
  }
  producer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(queue.Front(), nullptr);
}

bool Consume(PulseEdgeTimeline& timeline, std::uint64_t now_us, std::uint64_t& next_check_us) {
  std::uint64_t last_edge_us = 0;
  return timeline.ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
}

constexpr std::uint64_t LeadUs = 20'000;
constexpr std::uint64_t SlackUs = 20'000;

struct SeenEdge {
  std::uint64_t read_us;       // the box time of the read that saw it
  std::uint64_t last_edge_us;  // the box time of the latest edge it saw
};

// Reads once per box microsecond from `from_us` to `to_us`; the reads that saw an edge.
std::vector<SeenEdge> ReadEveryMicrosecond(PulseEdgeTimeline& timeline, std::uint64_t from_us,
                                           std::uint64_t to_us) {
  std::vector<SeenEdge> seen;
  std::uint64_t next_check_us = 0;
  for (std::uint64_t now_us = from_us; now_us < to_us; ++now_us) {
    if (now_us < next_check_us) continue;  // what the box's fast path does
    std::uint64_t last_edge_us = 0;
    if (timeline.ConsumeEdgesUntil(now_us, next_check_us, last_edge_us)) seen.push_back({now_us, last_edge_us});
  }
  return seen;
}

TEST(AudioEdgeTimeline, NothingBeforeTheFirstSoundThenTheClockStartsALeadBehindIt) {
  PulseEdgeTimeline timeline(LeadUs, SlackUs);
  std::uint64_t next_check_us = 0;
  EXPECT_FALSE(Consume(timeline, 500, next_check_us));
  EXPECT_FALSE(timeline.anchored());
  EXPECT_EQ(next_check_us, 500 + PulseEdgeTimeline::RecheckUs);

  for (std::uint64_t edge_us = 1000; edge_us < 100'000; edge_us += 1000) timeline.PushEdge(edge_us);
  timeline.Settle(100'000);
  // At box time 3000 the box hears audio time 100000 - lead.
  EXPECT_TRUE(Consume(timeline, 3000, next_check_us));
  EXPECT_EQ(timeline.audio_minus_box_us(), static_cast<std::int64_t>(100'000 - LeadUs - 3000));
  EXPECT_EQ(next_check_us, 3000 + 1000);
}

TEST(AudioEdgeTimeline, EachKnownEdgeIsSeenOnceAtItsOwnMoment) {
  PulseEdgeTimeline timeline(LeadUs, SlackUs);
  // A pulse train whose rate doubles and halves again, as from a burst in the envelope.
  std::vector<std::uint64_t> edges_us;
  for (std::uint64_t t_us = 50; t_us < 200'000;) {
    edges_us.push_back(t_us);
    t_us += (t_us > 183'000 && t_us < 187'000) ? 40 : 80;
  }
  for (const std::uint64_t edge_us : edges_us) timeline.PushEdge(edge_us);
  timeline.Settle(200'000);
  std::uint64_t next_check_us = 0;
  // Anchor at box time 0 on the first sound: box time = audio time - (200000 - lead).
  Consume(timeline, 0, next_check_us);
  const std::int64_t audio_minus_box_us = timeline.audio_minus_box_us();
  std::vector<std::uint64_t> seen_at_us;
  // Half the lead: the box's clock keeps its pace while that much sound is ahead.
  for (const SeenEdge& seen : ReadEveryMicrosecond(timeline, 1, LeadUs / 2)) {
    EXPECT_EQ(seen.last_edge_us, seen.read_us) << "read every microsecond, an edge is seen at its own moment";
    seen_at_us.push_back(seen.read_us);
  }

  std::vector<std::uint64_t> expected_at_us;
  for (const std::uint64_t edge_us : edges_us) {
    const std::int64_t box_us = static_cast<std::int64_t>(edge_us) - audio_minus_box_us;
    if (box_us >= 1 && box_us < static_cast<std::int64_t>(LeadUs / 2)) expected_at_us.push_back(static_cast<std::uint64_t>(box_us));
  }
  EXPECT_FALSE(expected_at_us.empty());
  EXPECT_EQ(seen_at_us, expected_at_us);
}

TEST(AudioEdgeTimeline, LateSoundHoldsTheClockSoNoEdgeIsFoldedIntoAnother) {
  PulseEdgeTimeline timeline(LeadUs, SlackUs);
  std::uint64_t edges_pushed = 0;
  std::uint64_t next_edge_us = 10;
  auto deliver_until = [&](std::uint64_t settled_us) {
    for (; next_edge_us < settled_us; next_edge_us += 10, ++edges_pushed) timeline.PushEdge(next_edge_us);
    timeline.Settle(settled_us);
  };
  // The first sound is just the lead: the box's clock starts at its beginning.
  deliver_until(LeadUs);
  std::size_t edges_seen = ReadEveryMicrosecond(timeline, 0, 5'000).size();
  deliver_until(30'000);
  // The box reads far past the sound it has: to 100 ms, while only 30 ms came.
  edges_seen += ReadEveryMicrosecond(timeline, 5'000, 100'000).size();
  // The rest of the sound arrives late, all at once.
  deliver_until(200'000);
  edges_seen += ReadEveryMicrosecond(timeline, 100'000, 400'000).size();
  EXPECT_EQ(edges_seen, edges_pushed);
  EXPECT_EQ(timeline.dropped_edges(), 0u);
}

TEST(AudioEdgeTimeline, SoundRunningAheadIsCaughtUpSlowly) {
  PulseEdgeTimeline timeline(LeadUs, SlackUs);
  timeline.Settle(50'000);
  std::uint64_t next_check_us = 0;
  Consume(timeline, 0, next_check_us);
  const std::int64_t anchored_lag_us = timeline.audio_minus_box_us();
  // A sound card whose clock jumped a second ahead of the box's, then keeps time.
  auto read_until = [&](std::uint64_t from_us, std::uint64_t to_us) {
    for (std::uint64_t now_us = from_us; now_us <= to_us; now_us += 100) {
      timeline.Settle(now_us + 1'050'000);
      Consume(timeline, now_us, next_check_us);
    }
  };
  read_until(100, 640'000);
  const std::int64_t moved_us = timeline.audio_minus_box_us() - anchored_lag_us;
  EXPECT_NEAR(moved_us, 640'000 / PulseEdgeTimeline::ClockAdjustDivisor, 2);
  // Then no further behind the newest sound than the lead and the slack.
  read_until(640'100, 80'000'000);
  EXPECT_EQ(timeline.audio_minus_box_us(), static_cast<std::int64_t>(1'050'000 - LeadUs - SlackUs));
}

TEST(AudioEdgeTimeline, EdgesFromAnotherThreadAreAllSeenOnce) {
  PulseEdgeTimeline timeline(LeadUs, SlackUs);
  constexpr std::uint64_t SoundUs = 2'000'000;
  constexpr std::uint64_t BufferUs = 10'000;
  constexpr std::uint64_t SpacingUs = 7;
  // The audio time the reader has reached: a sound card keeps only so far ahead of
  // it. Before the first read only one buffer comes, so no backlog folds into it.
  std::atomic<std::int64_t> heard_us{-static_cast<std::int64_t>(2 * BufferUs + LeadUs)};
  std::atomic<std::uint64_t> edges_pushed{0};
  std::atomic<bool> capture_done{false};
  std::thread capture([&] {
    std::uint64_t edge_us = SpacingUs;
    for (std::uint64_t settled_us = BufferUs; settled_us <= SoundUs; settled_us += BufferUs) {
      // Like a sound card: a buffer becomes ready a little ahead of the reader.
      while (static_cast<std::int64_t>(settled_us) > heard_us.load() + static_cast<std::int64_t>(3 * BufferUs + LeadUs))
        std::this_thread::yield();
      for (; edge_us < settled_us; edge_us += SpacingUs) {
        timeline.PushEdge(edge_us);
        edges_pushed.fetch_add(1);
      }
      timeline.Settle(settled_us);
    }
    capture_done.store(true);
  });
  std::uint64_t edges_seen = 0;
  std::uint64_t next_check_us = 0;
  // The box's clock moves a microsecond per read until every edge has been read.
  for (std::uint64_t now_us = 0; now_us < 100 * SoundUs; ++now_us) {
    if (now_us >= next_check_us && Consume(timeline, now_us, next_check_us)) ++edges_seen;
    if (timeline.anchored()) heard_us.store(static_cast<std::int64_t>(now_us) + timeline.audio_minus_box_us());
    if (capture_done.load() && edges_seen == edges_pushed.load()) break;
  }
  capture.join();
  EXPECT_EQ(timeline.dropped_edges(), 0u);
  EXPECT_EQ(edges_seen, edges_pushed.load());
}

}  // namespace
}  // namespace quarne
