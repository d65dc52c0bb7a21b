/*
 * Tests a queue keyed by file name, where putting a waiting name again keeps its place in the
 * order and swaps in the newer bytes.
 */
#include "uplink/upload_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarne {
namespace {

TEST(UploadQueueTest, NewerBytesReplaceTheWaitingOnesInPlace) {
  UploadQueue queue;
  queue.Put({"a.TXT", "a1"});
  queue.Put({"b.jpg", "b1"});
  queue.Put({"a.TXT", "a2"});
  EXPECT_EQ(queue.Names(), (std::vector<std::string>{"a.TXT", "b.jpg"}));
  EXPECT_EQ(*queue.Find("a.TXT")->bytes, "a2");
  EXPECT_FALSE(queue.Find("c").has_value());
}

TEST(UploadQueueTest, BytesReplacedOnTheirWayKeepTheNameWaiting) {
  UploadQueue queue;
  queue.Put({"a.TXT", "a1"});
  const QueuedFile on_its_way = *queue.Find("a.TXT");
  queue.Put({"a.TXT", "a2"});
  // This version belongs to a1, so the call must leave the name waiting, or a2 would never go out.
  queue.Sent("a.TXT", on_its_way.version);
  EXPECT_EQ(*on_its_way.bytes, "a1");  // the transfer's snapshot stays whole
  ASSERT_TRUE(queue.Find("a.TXT").has_value());
  EXPECT_EQ(*queue.Find("a.TXT")->bytes, "a2");

  queue.Sent("a.TXT", queue.Find("a.TXT")->version);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
}  // namespace quarne
