/*
 * Swaps the descriptor itself, so the whole process falls silent, until the destructor puts the
 * saved duplicate back.
 */
#include "host/quiet_standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace quarne {

QuietStandardError::QuietStandardError() {
  // Text already buffered still goes to the real standard error.
  std::fflush(stderr);
  saved_fd_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  const int null_fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_fd_ >= 0 && null_fd >= 0) dup2(null_fd, STDERR_FILENO);
  if (null_fd >= 0) close(null_fd);
}

QuietStandardError::~QuietStandardError() {
  std::fflush(stderr);
  if (saved_fd_ < 0) return;
  dup2(saved_fd_, STDERR_FILENO);
  close(saved_fd_);
}

}  // namespace quarne
