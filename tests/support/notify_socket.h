#pragma once
// The service manager's end of the notify protocol, for tests: a unix datagram
// socket in a temporary folder that collects what a process sends to NOTIFY_SOCKET.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace quarne::testing {

struct Notification {
  std::chrono::steady_clock::time_point at;
  std::string text;  // "READY=1\nSTATUS=...", "WATCHDOG=1", ...
};

// How many of `messages` hold the assignment `line` ("WATCHDOG=1").
int CountHolding(const std::vector<Notification>& messages, const std::string& line);

class NotifySocket {
 public:
  explicit NotifySocket(const std::filesystem::path& folder);
  ~NotifySocket();
  NotifySocket(const NotifySocket&) = delete;
  NotifySocket& operator=(const NotifySocket&) = delete;

  // The value for NOTIFY_SOCKET.
  const std::string& path() const { return path_; }
  // Every message that arrives within `wait`, each with the moment it was read; the
  // collection ends early after a message holding `last`, when one is given.
  std::vector<Notification> Collect(std::chrono::milliseconds wait, const std::string& last = "");

 private:
  std::string path_;
  int fd_ = -1;
};

}  // namespace quarne::testing
