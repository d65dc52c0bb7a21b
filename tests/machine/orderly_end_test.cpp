#include "machine/orderly_end.h"

#include <gtest/gtest.h>

#include <csignal>

namespace quarne {
namespace {

TEST(OrderlyEnd, EachEndSignalOnlyAsksForIt) {
  InstallOrderlyEndSignals();
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
    ClearOrderlyEnd();
    EXPECT_FALSE(OrderlyEndRequested());
    ASSERT_EQ(std::raise(signal_number), 0);
    EXPECT_TRUE(OrderlyEndRequested()) << signal_number;
  }
  ClearOrderlyEnd();
}

TEST(OrderlyEnd, IsRequestedAndClearedByTheStation) {
  ClearOrderlyEnd();
  RequestOrderlyEnd();
  EXPECT_TRUE(OrderlyEndRequested());
  ClearOrderlyEnd();
  EXPECT_FALSE(OrderlyEndRequested());
}

}  // namespace
}  // namespace quarne
