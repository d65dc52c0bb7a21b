#include "files/safe_file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "files/file_errors.h"

namespace quarne {

namespace {

constexpr mode_t NewFileMode = 0666;  // the umask decides, as for any new file

// Removes the temporary file and stops, with the cause of the failure that led here.
[[noreturn]] void AbandonReplacement(const std::string& temporary, std::string_view name) {
  const int cause = errno;
  unlink(temporary.c_str());
  errno = cause;
  FileWriteFailed(name);
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(descriptor, bytes.data(), bytes.size());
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
  const int folder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool flushed = fsync(folder) == 0;
  const int cause = errno;
  close(folder);
  errno = cause;
  return flushed;
}

}  // namespace

std::string TemporaryNameFor(std::string_view name) { return std::string(name) + ".tmp"; }

void ReplaceFile(std::string_view name, std::string_view bytes) {
  const std::string target(name);
  const std::string temporary = TemporaryNameFor(name);
  // A file that may not be written is refused, as truncating it in place would be;
  // the rename alone would replace it.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) FileWriteFailed(name);
  const int descriptor = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode);
  if (descriptor < 0) FileWriteFailed(name);
  if (!WriteAll(descriptor, bytes) || fsync(descriptor) != 0) {
    const int cause = errno;
    close(descriptor);
    errno = cause;
    AbandonReplacement(temporary, name);
  }
  if (close(descriptor) != 0) AbandonReplacement(temporary, name);
  if (std::rename(temporary.c_str(), target.c_str()) != 0) AbandonReplacement(temporary, name);
  if (!FlushCurrentFolder()) FileWriteFailed(name);
}

}  // namespace quarne
