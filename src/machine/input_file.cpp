#include "machine/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quarne {

std::string KindOfFile(unsigned mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "something else";
}

OwnedFile OpenRegularFile(const std::string& path, std::string& problem) {
  // Without O_NONBLOCK, opening a FIFO waits for a writer: the type is checked first.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    problem = std::strerror(errno);
    return nullptr;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0) {
    problem = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    problem = "it is " + KindOfFile(status.st_mode) + ", not a file";
    ::close(fd);
    errno = 0;
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  std::FILE* file = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "rb");
  if (file == nullptr) {
    problem = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return OwnedFile(file);
}

std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t largest, const std::string& most,
                                           std::string& problem) {
  const OwnedFile file = OpenRegularFile(path, problem);
  if (!file) return std::nullopt;
  std::string text;
  char piece[65536];
  std::size_t got = 0;
  // A regular file may still grow while it is read: the limit holds on what is read.
  while ((got = std::fread(piece, 1, sizeof piece, file.get())) > 0) {
    if (got > largest - text.size()) {
      problem = "it holds more than " + std::to_string(largest) + " bytes, the most " + most;
      return std::nullopt;
    }
    text.append(piece, got);
  }
  if (std::ferror(file.get()) != 0) {
    problem = std::strerror(errno);
    return std::nullopt;
  }
  return text;
}

}  // namespace quarne
