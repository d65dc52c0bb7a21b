#include "files/reported_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "files/file_system_calls.h"
#include "files/safe_file_write.h"

namespace quarne {

namespace {

constexpr mode_t NewFileMode = 0666;

FileWriteOutcome Failed(std::string_view name, int cause) {
  return {false, cause, std::string(name) + ": " + std::strerror(cause)};
}

// The temporary file goes, and the outcome keeps the cause that led here.
FileWriteOutcome Abandon(const std::string& temporary, std::string_view name, int cause) {
  unlink(temporary.c_str());
  return Failed(name, cause);
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = FileCalls().write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename is on disk only once the folder that holds the names is.
bool FlushCurrentFolder() {
  const int folder = FileCalls().open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return false;
  const bool flushed = FileCalls().fsync(folder) == 0;
  const int cause = errno;
  FileCalls().close(folder);
  errno = cause;
  return flushed;
}

}  // namespace

FileWriteOutcome ReplaceFileReporting(std::string_view name, std::string_view bytes) {
  const std::string target(name);
  const std::string temporary = TemporaryNameFor(name);
  const int descriptor = FileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode);
  if (descriptor < 0) return Failed(name, errno);
  if (!WriteAll(descriptor, bytes) || FileCalls().fsync(descriptor) != 0) {
    const int cause = errno;
    FileCalls().close(descriptor);
    return Abandon(temporary, name, cause);
  }
  if (FileCalls().close(descriptor) != 0) return Abandon(temporary, name, errno);
  if (FileCalls().rename(temporary.c_str(), target.c_str()) != 0) return Abandon(temporary, name, errno);
  if (!FlushCurrentFolder()) return Failed(name, errno);
  return {true, 0, {}};
}

}  // namespace quarne
