// Clients that trickle their requests, send nothing or hold many connections, on real
// sockets of the loopback: /status.json still answers, each connection gets its time
// and no more, and a stop (the server's, and the whole service's at SIGTERM) does not
// wait for them.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "control/station_process.h"
#include "status_page/raw_http.h"
#include "status_page/status_server.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::TempFolder;

// A connection to 127.0.0.1:`port` from 127.0.0.`from` (all of 127/8 is the loopback).
int ConnectFrom(int from, int port, int receive_buffer = 0) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (receive_buffer > 0) setsockopt(sock, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
  sockaddr_in source{};
  source.sin_family = AF_INET;
  source.sin_addr.s_addr = htonl(0x7F000000u | static_cast<std::uint32_t>(from));
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(sock, reinterpret_cast<const sockaddr*>(&source), sizeof source) != 0 ||
      connect(sock, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) {
    close(sock);
    return -1;
  }
  return sock;
}

// True when the server has closed `sock` (or it is ended) within `limit`.
bool ClosedWithin(int sock, std::chrono::milliseconds limit) {
  pollfd p{sock, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(limit.count())) <= 0) return false;
  char byte;
  return recv(sock, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Half of them send a request's head a byte every 100 ms, never ending it; the other
// half send nothing. Each from one of eight addresses, as from a small network.
class SlowClients {
 public:
  SlowClients(int count, int port) {
    for (int c = 0; c < count; ++c) socks_.push_back(ConnectFrom(2 + c % 8, port));
    trickle_ = std::thread([this] {
      const std::string head = "GET /status.json HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      for (std::size_t at = 0; !done_; ++at) {
        for (std::size_t c = 0; c < socks_.size(); c += 2) {
          const char byte = at < head.size() ? head[at] : 'x';
          if (socks_[c] >= 0) send(socks_[c], &byte, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        }
        std::this_thread::sleep_for(100ms);
      }
    });
  }
  ~SlowClients() {
    done_ = true;
    trickle_.join();
    for (const int sock : socks_)
      if (sock >= 0) close(sock);
  }
  int Connected() const {
    int connected = 0;
    for (const int sock : socks_) connected += sock >= 0 ? 1 : 0;
    return connected;
  }
  // Of the tricklers (even) or the silent ones (odd), how many the server has closed.
  int ClosedOf(int parity) const {
    int closed = 0;
    for (std::size_t c = static_cast<std::size_t>(parity); c < socks_.size(); c += 2)
      closed += socks_[c] >= 0 && ClosedWithin(socks_[c], 0ms) ? 1 : 0;
    return closed;
  }

 private:
  std::vector<int> socks_;
  std::atomic<bool> done_{false};
  std::thread trickle_;
};

// Readers of /events, four to an address: the even ones read all that comes, the odd
// ones read the reply's head and nothing after.
class EventStreams {
 public:
  EventStreams(int count, int port) {
    const std::string request = "GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    for (int c = 0; c < count; ++c) {
      // A reader that reads nothing with a small window of its own: its stream's buffer fills sooner.
      const int sock = ConnectFrom(20 + c % 8, port, c % 2 == 1 ? 4096 : 0);
      if (sock >= 0) send(sock, request.data(), request.size(), MSG_NOSIGNAL);
      socks_.push_back(sock);
      heard_.emplace_back();
    }
    reader_ = std::thread([this] {
      char chunk[4096];
      while (!done_) {
        for (std::size_t c = 0; c < socks_.size(); ++c) {
          pollfd p{socks_[c], POLLIN, 0};
          if (socks_[c] < 0 || (c % 2 == 1 && heard_[c].find("\r\n\r\n") != std::string::npos)) continue;
          if (poll(&p, 1, 0) <= 0) continue;
          const ssize_t got = recv(socks_[c], chunk, sizeof chunk, MSG_DONTWAIT);
          std::lock_guard lock(mutex_);
          if (got > 0) heard_[c].append(chunk, static_cast<std::size_t>(got));
        }
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~EventStreams() {
    done_ = true;
    reader_.join();
    for (const int sock : socks_)
      if (sock >= 0) close(sock);
  }
  // Of the readers that read (parity 0) or not (1), how many have heard `text`.
  int Heard(int parity, const std::string& text) {
    std::lock_guard lock(mutex_);
    int heard = 0;
    for (std::size_t c = static_cast<std::size_t>(parity); c < heard_.size(); c += 2)
      heard += heard_[c].find(text) != std::string::npos ? 1 : 0;
    return heard;
  }
  // How many of the readers that read (parity 0) or not (1) the server has closed: what
  // the kernel holds for them is read first, up to the end or a wait.
  int ClosedOf(int parity) {
    std::lock_guard lock(mutex_);
    int closed = 0;
    for (std::size_t c = static_cast<std::size_t>(parity); c < socks_.size(); c += 2) {
      if (socks_[c] < 0) continue;
      char chunk[65536];
      ssize_t got = 0;
      do got = recv(socks_[c], chunk, sizeof chunk, MSG_DONTWAIT);
      while (got > 0);
      closed += got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ? 1 : 0;
    }
    return closed;
  }

 private:
  std::vector<int> socks_;
  std::vector<std::string> heard_;
  std::mutex mutex_;
  std::atomic<bool> done_{false};
  std::thread reader_;
};

// The loop's side: echo events, `per_second` of them, until destroyed.
class EventPusher {
 public:
  EventPusher(SnapshotBoard& board, int per_second) {
    thread_ = std::thread([this, &board, per_second] {
      EchoEvent echo;
      echo.threshold = 10;
      while (!done_) {
        for (int e = 0; e < per_second / 100; ++e) {
          ++echo.count;
          board.events.Push(StationEventKind::Echo, EventJson(echo));
        }
        std::this_thread::sleep_for(10ms);
      }
    });
  }
  ~EventPusher() {
    done_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// The longest /status.json took over `span`, asked every 100 ms.
Clock::duration LongestStatusWhile(int port, Clock::duration span, int& answered) {
  Clock::duration longest{};
  answered = 0;
  for (const auto end = Clock::now() + span; Clock::now() < end;) {
    const auto asked = Clock::now();
    answered += testing::RawRequest(port, "GET", "/status.json").status == 200 ? 1 : 0;
    longest = std::max(longest, Clock::now() - asked);
    std::this_thread::sleep_for(100ms);
  }
  return longest;
}

class HostileClientsTest : public ::testing::Test {
 protected:
  int StartServer() {
    std::string error;
    const auto bound = server.Start({"127.0.0.1", 0}, error);
    EXPECT_TRUE(bound) << error;
    return bound.value_or(0);
  }
  TempFolder folder;
  std::shared_ptr<SnapshotBoard> board = std::make_shared<SnapshotBoard>();
  StatusServer server{board, folder.path()};
};

TEST_F(HostileClientsTest, SixtyFourSlowClientsNeitherDelayStatusJsonNorTheStop) {
  const int port = StartServer();
  const SlowClients slow(64, port);
  ASSERT_EQ(slow.Connected(), 64);
  int answered = 0;
  const auto longest = LongestStatusWhile(port, 3s, answered);
  EXPECT_GT(answered, 10);
  EXPECT_LT(longest, 1500ms) << "the slowest answer while they were connected";
  EXPECT_EQ(slow.ClosedOf(0) + slow.ClosedOf(1), 0) << "within their time, they are all still served";
  const auto asked = Clock::now();
  server.Stop();
  EXPECT_LT(Clock::now() - asked, 3s) << "the stop, with all 64 connected";
  EXPECT_EQ(slow.ClosedOf(0) + slow.ClosedOf(1), 64) << "the stop closed them";
}

TEST_F(HostileClientsTest, ThirtyTwoEventStreamsBesideSixtyFourSlowClients) {
  const int port = StartServer();
  board->events.Push(StationEventKind::Status, EventJson(StatusEvent{}));
  const SlowClients slow(64, port);
  EventStreams streams(32, port);
  const EventPusher pusher(*board, 100);
  int answered = 0;
  const auto longest = LongestStatusWhile(port, 3s, answered);
  EXPECT_GT(answered, 10);
  EXPECT_LT(longest, 1500ms) << "the slowest answer while they were connected";
  EXPECT_EQ(streams.Heard(0, "event: status\ndata: {\"state\": \"calibrating\""), 16) << "the state, at once";
  EXPECT_EQ(streams.Heard(0, "event: echo\ndata: {\"time\": "), 16);
  EXPECT_EQ(streams.Heard(1, "HTTP/1.1 200"), 16) << "the readers that read nothing more are served too";
  const auto asked = Clock::now();
  server.Stop();
  EXPECT_LT(Clock::now() - asked, 3s) << "the stop, with every stream open";
}

TEST_F(HostileClientsTest, AStreamWhoseReaderFallsBehindIsCutOffAndTheOthersGoOn) {
  const int port = StartServer();
  EventStreams streams(2, port);
  std::this_thread::sleep_for(300ms);
  {
    // As fast as the ring lets the watch take them: what the loopback's buffers hold, then the stream's own.
    const EventPusher pusher(*board, 5000);
    std::this_thread::sleep_for(6s);
  }
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(streams.ClosedOf(1), 1) << "the reader that reads nothing";
  EXPECT_EQ(streams.ClosedOf(0), 0) << "the reader that keeps up";
  EXPECT_EQ(testing::RawRequest(port, "GET", "/status.json").status, 200);
}

TEST_F(HostileClientsTest, ARequestThatDoesNotArriveWholeInItsTimeIsCutOff) {
  const int port = StartServer();
  const SlowClients slow(16, port);
  ASSERT_EQ(slow.Connected(), 16);
  // Five seconds from the connection's opening, whether a byte came a moment ago or none
  // ever did; wide margins for a loaded machine.
  std::this_thread::sleep_for(3s);
  EXPECT_EQ(slow.ClosedOf(0) + slow.ClosedOf(1), 0) << "too early";
  const auto give_up = Clock::now() + 15s;
  while (slow.ClosedOf(0) + slow.ClosedOf(1) < 16 && Clock::now() < give_up) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(slow.ClosedOf(0), 8) << "tricklers, a byte every 100 ms";
  EXPECT_EQ(slow.ClosedOf(1), 8) << "silent ones";
}

TEST_F(HostileClientsTest, OneAddressHoldsAtMostItsShareOfConnections) {
  const int port = StartServer();
  std::vector<int> held;
  for (int c = 0; c < 40; ++c) held.push_back(ConnectFrom(5, port));
  std::this_thread::sleep_for(500ms);  // the refused ones are closed at once, the others in 5 s
  int refused = 0;
  for (const int sock : held) refused += sock < 0 || ClosedWithin(sock, 0ms) ? 1 : 0;
  EXPECT_EQ(refused, 8) << "32 connections for one address";
  EXPECT_EQ(testing::RawRequest(port, "GET", "/status.json").status, 200) << "another address is served";
  for (const int sock : held)
    if (sock >= 0) close(sock);
}

TEST(HostileClientsService, SigtermEndsTheServiceWithinFiveSecondsWhateverItsClientsHold) {
  TempFolder folder;
  testing::WriteFile(folder / "QNC.CFG", "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n");
  testing::WriteFile(folder / "sauve", "");
  testing::StationProcess station({"--service", "--com", "1=sim:rate=100000", "--http", "127.0.0.1:0"},
                                  folder.path());
  const int port = station.PagePort(60s);
  ASSERT_GT(port, 0) << station.Err();
  const SlowClients slow(64, port);
  ASSERT_EQ(slow.Connected(), 64);
  EventStreams streams(32, port);
  const auto give_up = Clock::now() + 20s;
  while (streams.Heard(0, "event: status") < 16 && Clock::now() < give_up) std::this_thread::sleep_for(100ms);
  EXPECT_EQ(streams.Heard(0, "event: status"), 16) << "the station's state, once it has one";
  const auto asked = Clock::now();
  EXPECT_EQ(station.Terminate(30s), 0) << station.Err();
  EXPECT_LT(Clock::now() - asked, 5s) << "systemd kills a stop that takes longer than its TimeoutStopSec";
}

}  // namespace
}  // namespace quarne
