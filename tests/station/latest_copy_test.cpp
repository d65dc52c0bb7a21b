// The three-slot hand-over between the loop and the status page's threads.

#include "station/latest_copy.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

#include "station/station_snapshot.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;

// Every element holds the same number: a value read half old, half new shows.
struct Numbered {
  // The 64 numbers of 8 bytes fill 512 bytes, far more than one store writes, so a write
  // overlapping a read can leave differing elements. They start at zero, the number a read gives
  // before any publication.
  std::array<std::uint64_t, 64> copies{};
};

// The comparison runs inside the callback, on the slot itself, because the reference is only good
// while Read holds that slot. The callback sets `whole` afresh, so the caller's starting value
// does not count.
std::uint64_t ReadNumber(const LatestCopy<Numbered>& latest, bool& whole) {
  return latest.Read([&](const Numbered& value) {
    whole = true;
    for (const std::uint64_t copy : value.copies) whole = whole && copy == value.copies[0];
    return value.copies[0];
  });
}

// Filling all 64 elements makes the result independent of whatever number the slot held before.
void PublishNumber(LatestCopy<Numbered>& latest, std::uint64_t number) {
  latest.Publish([number](Numbered& value) { value.copies.fill(number); });
}

TEST(LatestCopy, ReadersGetTheNewestValueOrTheDefaultBeforeAny) {
  LatestCopy<Numbered> latest;
  bool whole = false;
  EXPECT_EQ(ReadNumber(latest, whole), 0u);
  for (std::uint64_t n = 1; n <= 5; ++n) PublishNumber(latest, n);
  EXPECT_EQ(ReadNumber(latest, whole), 5u);
  EXPECT_EQ(ReadNumber(latest, whole), 5u) << "a second read without a publication keeps it";
  PublishNumber(latest, 6);
  PublishNumber(latest, 7);
  EXPECT_EQ(ReadNumber(latest, whole), 7u) << "values published between two reads are skipped";
}

TEST(LatestCopy, ReadersUnderAStreamOfPublicationsSeeWholeValuesThatNeverGoBack) {
  LatestCopy<Numbered> latest;
  constexpr std::uint64_t Publications = 200'000;
  std::atomic<bool> writing{true};
  std::vector<std::future<std::pair<int, int>>> readers;  // (torn reads, backward reads)
  for (int r = 0; r < 4; ++r) {
    readers.push_back(std::async(std::launch::async, [&] {
      int torn = 0, backward = 0;
      std::uint64_t last = 0;
      // Each reader loops until the flag is cleared, so the flag must be cleared before the
      // futures are asked for their results, or get() would wait forever.
      while (writing) {
        bool whole = false;
        const std::uint64_t number = ReadNumber(latest, whole);
        torn += whole ? 0 : 1;
        // An equal number is not a step back: two reads with no publication between them give the
        // same value.
        backward += number < last ? 1 : 0;
        last = number;
      }
      return std::pair{torn, backward};
    }));
  }
  for (std::uint64_t n = 1; n <= Publications; ++n) PublishNumber(latest, n);
  writing = false;
  for (auto& reader : readers) {
    const auto [torn, backward] = reader.get();
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(backward, 0);
  }
  bool whole = false;
  EXPECT_EQ(ReadNumber(latest, whole), Publications);
}

TEST(LatestCopy, TheWriterGoesOnWhileAReaderHoldsItsSlot) {
  LatestCopy<Numbered> latest;
  PublishNumber(latest, 1);
  // `inside` tells the test that the reader has entered its callback, and `release` lets it leave.
  std::promise<void> inside, release;
  std::shared_future<void> released = release.get_future().share();
  auto reader = std::async(std::launch::async, [&] {
    return latest.Read([&](const Numbered& value) {
      inside.set_value();
      released.wait();
      // The number is read only after the wait, so a slot overwritten in the meantime would give
      // something other than 1.
      return value.copies[0];
    });
  });
  // Without this wait the writer could publish before the reader took its slot, and the reader
  // might then rightly get a later number than 1.
  inside.get_future().wait();
  auto writer = std::async(std::launch::async, [&] {
    for (std::uint64_t n = 2; n <= 1000; ++n) PublishNumber(latest, n);
  });
  // This must not become an ASSERT: returning here would leave the reader waiting for `release`,
  // and the destructor of its async future would block on it.
  EXPECT_EQ(writer.wait_for(10s), std::future_status::ready) << "the writer waited for the reader";
  release.set_value();
  EXPECT_EQ(reader.get(), 1u) << "the slot being read was never written";
  bool whole = false;
  EXPECT_EQ(ReadNumber(latest, whole), 1000u);
}

TEST(ScreenWatch, AReaderSaysWhetherTheCopiesHadStoppedAndKeepsThemGoingForItsTime) {
  ScreenWatch watch;
  EXPECT_FALSE(watch.Watched(100));
  // A watch at 100 for 50 lasts up to but not including 150, so 149 is still watched. The one at
  // 120 moves the end to 170: 169 is watched and 170 is not.
  EXPECT_TRUE(watch.Watch(100, 50)) << "nobody watched before";
  EXPECT_TRUE(watch.Watched(149));
  EXPECT_FALSE(watch.Watch(120, 50)) << "a reader within the time finds the copies going";
  EXPECT_TRUE(watch.Watched(169));
  EXPECT_FALSE(watch.Watched(170));
  EXPECT_TRUE(watch.Watch(400, 50)) << "after the time they had stopped";
  watch.UpToDate(420);
  EXPECT_EQ(watch.UpToDateAt(), 420);
}

}  // namespace
}  // namespace quarne
