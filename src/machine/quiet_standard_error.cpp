#include "machine/quiet_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace quarne {

namespace {
std::atomic<bool> let_through{false};
}  // namespace

void LetLibraryMessagesThrough(bool through) { let_through = through; }
bool LibraryMessagesLetThrough() { return let_through; }

QuietStandardError::QuietStandardError() {
  if (let_through) return;
  std::fflush(stderr);
  const int sink = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (sink < 0) return;
  saved_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (saved_fd_ >= 0 && dup2(sink, STDERR_FILENO) < 0) {
    close(saved_fd_);
    saved_fd_ = -1;
  }
  close(sink);
}

QuietStandardError::~QuietStandardError() {
  if (saved_fd_ < 0) return;
  std::fflush(stderr);
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
}

}  // namespace quarne
