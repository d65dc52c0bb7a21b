// The notify protocol in process, against a real datagram socket standing in for
// systemd: what each call sends, and the watchdog's pace.
#include "host/service_supervision.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/notify_socket.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using testing::CountHolding;
using testing::Notification;

class Supervised : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("NOTIFY_SOCKET", manager.path().c_str(), 1);
    // Watchdog variables inherited from the environment of the test run would otherwise change
    // what StartSupervision sets up.
    unsetenv("WATCHDOG_PID");
    unsetenv("WATCHDOG_USEC");
  }
  void TearDown() override {
    // The variables are removed first, because StartSupervision takes its settings from the
    // environment as it stands at the call.
    unsetenv("NOTIFY_SOCKET");
    unsetenv("WATCHDOG_USEC");
    unsetenv("WATCHDOG_PID");
    StartSupervision();  // with no socket: the next test's calls send nothing
  }
  static std::vector<std::string> Texts(const std::vector<Notification>& messages) {
    std::vector<std::string> texts;
    for (const Notification& message : messages) texts.push_back(message.text);
    return texts;
  }
  // Progress reported as fast as a loop can for `how_long`.
  static void BusyProgress(std::chrono::milliseconds how_long) {
    // The deadline is fixed before the loop, so the time spent in the calls counts towards it.
    const auto until = std::chrono::steady_clock::now() + how_long;
    while (std::chrono::steady_clock::now() < until) PetWatchdog();
  }

  // Must stay declared before the socket, which is built from its path; members are destroyed in
  // reverse order, so the socket goes before its folder.
  testing::TempFolder folder;
  testing::NotifySocket manager{folder.path()};
};

TEST_F(Supervised, ReadyOnceThenStatusesThenStopping) {
  StartSupervision();
  NotifyStatus("calibrating on COM1");
  NotifyReady("counting on COM1");
  // Only the first NotifyReady carries READY=1; a later one is sent as a plain status.
  NotifyReady("counting on COM1; hour 10: 42 echoes");
  // A newline separates the assignments within one notify message, so the one inside this text has
  // to arrive as a space.
  NotifyStopping("stopping\non request");
  EXPECT_EQ(Texts(manager.Collect(300ms)),
            (std::vector<std::string>{"STATUS=calibrating on COM1", "READY=1\nSTATUS=counting on COM1",
                                      "STATUS=counting on COM1; hour 10: 42 echoes",
                                      "STOPPING=1\nSTATUS=stopping on request"}));
}

TEST_F(Supervised, TheWatchdogIsPettedAtHalfItsTimeHoweverOftenProgressIsMade) {
  setenv("WATCHDOG_USEC", "2000000", 1);
  StartSupervision();
  BusyProgress(2500ms);
  const auto messages = manager.Collect(200ms);
  // At 0, 1 and 2 s: a pet a second, never a stream of them.
  EXPECT_GE(CountHolding(messages, "WATCHDOG=1"), 2);
  EXPECT_LE(CountHolding(messages, "WATCHDOG=1"), 3);
  // The counts being equal shows that progress sends pets and no other kind of message.
  EXPECT_EQ(static_cast<int>(messages.size()), CountHolding(messages, "WATCHDOG=1"));
}

TEST_F(Supervised, NoPetWithoutProgress) {
  setenv("WATCHDOG_USEC", "2000000", 1);
  StartSupervision();
  PetWatchdog();
  // The interval for a 2 s watchdog is 1 s, so a pet sent by a timer would have arrived during
  // this sleep.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(CountHolding(manager.Collect(200ms), "WATCHDOG=1"), 1) << "a pet comes only from a call";
}

TEST_F(Supervised, NoPetWhenTheManagerKeepsNoWatchdogOnThisProcess) {
  struct Case {
    const char* usec;
    const char* pid;  // nullptr: unset
  };
  // Any number other than our own will do, and no process needs to have it. The string is kept in
  // a variable because the case below holds a pointer into it.
  const std::string other_process = std::to_string(getpid() + 1);
  // The three cases are no watchdog time at all, a time meant for another process, and a time of
  // zero.
  for (const Case& c : {Case{nullptr, nullptr}, Case{"2000000", other_process.c_str()}, Case{"0", nullptr}}) {
    SCOPED_TRACE(c.usec == nullptr ? "no WATCHDOG_USEC" : c.usec);
    if (c.usec) setenv("WATCHDOG_USEC", c.usec, 1); else unsetenv("WATCHDOG_USEC");
    if (c.pid) setenv("WATCHDOG_PID", c.pid, 1); else unsetenv("WATCHDOG_PID");
    StartSupervision();
    // A first pet goes out at once when a watchdog is kept, so 100 ms of progress is enough to
    // show that none is sent.
    BusyProgress(100ms);
    EXPECT_EQ(CountHolding(manager.Collect(100ms), "WATCHDOG=1"), 0);
  }
  // The watchdog named for this very process is fed.
  setenv("WATCHDOG_USEC", "2000000", 1);
  setenv("WATCHDOG_PID", std::to_string(getpid()).c_str(), 1);
  StartSupervision();
  PetWatchdog();
  EXPECT_EQ(CountHolding(manager.Collect(200ms), "WATCHDOG=1"), 1);
}

TEST(PetInterval, HalfTheWatchdogButNeverMoreOftenThanOnceASecond) {
  // Half of 4'000'000 is 2'000'000 and is used as it is. Half of 1'000'000 would be 500'000, and
  // half of 1 is 0 in whole numbers; both are raised to the floor of 1'000'000.
  const std::pair<std::uint64_t, std::uint64_t> cases[] = {
      {120'000'000, 60'000'000}, {4'000'000, 2'000'000}, {2'000'000, 1'000'000}, {1'000'000, 1'000'000}, {1, 1'000'000}};
  for (const auto& [watchdog_us, pet_us] : cases) EXPECT_EQ(PetIntervalUs(watchdog_us), pet_us) << watchdog_us;
}

}  // namespace
}  // namespace quarne
