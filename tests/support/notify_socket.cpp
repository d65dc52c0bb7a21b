#include "support/notify_socket.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <sstream>
#include <stdexcept>

namespace quarne::testing {

NotifySocket::NotifySocket(const std::filesystem::path& folder) : path_((folder / "notify.sock").string()) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd_ < 0 || path_.size() >= sizeof address.sun_path) throw std::runtime_error("no notify socket at " + path_);
  std::memcpy(address.sun_path, path_.c_str(), path_.size() + 1);
  if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind " + path_ + ": " + std::strerror(errno));
}

NotifySocket::~NotifySocket() {
  if (fd_ >= 0) close(fd_);
  unlink(path_.c_str());
}

std::vector<Notification> NotifySocket::Collect(std::chrono::milliseconds wait, const std::string& last) {
  std::vector<Notification> messages;
  const auto until = std::chrono::steady_clock::now() + wait;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return messages;
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) continue;
    messages.push_back({std::chrono::steady_clock::now(), std::string(buffer, static_cast<std::size_t>(got))});
    if (!last.empty() && CountHolding({messages.back()}, last) != 0) return messages;
  }
}

int CountHolding(const std::vector<Notification>& messages, const std::string& line) {
  int count = 0;
  for (const Notification& message : messages) {
    std::istringstream lines(message.text);
    for (std::string assignment; std::getline(lines, assignment);)
      if (assignment == line) ++count;
  }
  return count;
}

}  // namespace quarne::testing
