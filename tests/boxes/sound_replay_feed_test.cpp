// A replay that has ended costs nothing: once the sound is over, the feed asks for
// no more of it and the port is quiet for good, until the box is powered again.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "boxes/iq_replay.h"
#include "boxes/sound_replay_feed.h"
#include "support/audio_fixtures.h"
#include "support/test_support.h"

namespace quarne {
namespace {

constexpr std::uint64_t NothingDue = std::numeric_limits<std::uint64_t>::max();

// A loud noise of `pieces` pieces of 8 frames at 8 kHz, then over; counts the pieces asked for.
class CountedSound final : public ReplayedSound {
 public:
  CountedSound(int pieces, int* asked) : pieces_(pieces), asked_(asked) {}
  double rate_hz() const override { return 8000; }
  std::size_t max_piece_frames() const override { return 8; }
  void Restart() override { given_ = 0; }
  std::size_t NextPiece(float* frames) override {
    ++*asked_;
    ++given_;
    for (int i = 0; i < 8; ++i) frames[i] = (given_ * 8 + i) % 3 == 0 ? 0.5f : -0.3f;
    return 8;
  }
  bool Over() const override { return given_ >= pieces_; }

 private:
  int pieces_;
  int* asked_;
  int given_ = 0;
};

PulseChainSettings Chain() { return PulseChainSettings{AudioBand{}, 1000.0}; }

TEST(SoundReplayEnd, AfterTheSoundIsOverItIsNeverAskedForMoreAndNothingIsDue) {
  int asked = 0;
  SoundReplayFeed feed(std::make_unique<CountedSound>(200, &asked), Chain());
  feed.Start();
  std::uint64_t next_check_us = 0, last_edge_us = 0;
  int edges = 0;
  // 200 pieces of 1 ms, read every 5 ms for 40 s.
  for (std::uint64_t now_us = 0; now_us <= 40'000'000; now_us += 5000)
    edges += feed.ConsumeEdgesUntil(now_us, next_check_us, last_edge_us) ? 1 : 0;
  EXPECT_EQ(asked, 200);
  EXPECT_GT(edges, 0);
  // The span that follows the last window of the sound, at most.
  EXPECT_LE(last_edge_us, 215'000u);
  EXPECT_EQ(next_check_us, NothingDue);

  // Powered again: the sound from its start.
  feed.Start();
  feed.ConsumeEdgesUntil(50'000, next_check_us, last_edge_us);
  EXPECT_NE(next_check_us, NothingDue);
  EXPECT_GT(asked, 200);
}

// The IQ replay: a 50-ms recording is over once its tail is through, and a looped
// one never is.
TEST(SoundReplayEnd, AnIqRecordingIsOverAfterItsEndUnlessLooped) {
  const testing::TempFolder folder;
  const std::string path = (folder.path() / "short.cu8").string();
  std::string bytes(2 * 12'500, '\x80');
  for (std::size_t i = 0; i < bytes.size(); i += 7) bytes[i] = '\xc0';
  testing::WriteBytes(path, bytes);
  for (const bool loop : {false, true}) {
    std::string reason;
    const std::unique_ptr<PulseEdgeFeed> feed =
        OpenIqReplay(IqReplaySettings{path, 250'000, 100e6, loop, Chain()}, reason);
    ASSERT_TRUE(feed) << reason;
    feed->Start();
    std::uint64_t next_check_us = 0, last_edge_us = 0;
    for (std::uint64_t now_us = 0; now_us <= 2'000'000; now_us += 10'000)
      feed->ConsumeEdgesUntil(now_us, next_check_us, last_edge_us);
    if (loop) {
      EXPECT_LE(next_check_us, 2'010'000u);
    } else {
      EXPECT_EQ(next_check_us, NothingDue);
    }
  }
}

}  // namespace
}  // namespace quarne
