#include "files/file_system_calls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace quarne {

FileSystemCalls RealFileSystemCalls() {
  return {
      .open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
      .write = [](int descriptor, const void* bytes, std::size_t size) { return ::write(descriptor, bytes, size); },
      .fsync = [](int descriptor) { return ::fsync(descriptor); },
      .fchmod = [](int descriptor, mode_t mode) { return ::fchmod(descriptor, mode); },
      .close = [](int descriptor) { return ::close(descriptor); },
      .rename = [](const char* from, const char* to) { return std::rename(from, to); },
  };
}

FileSystemCalls& FileCalls() {
  static FileSystemCalls calls = RealFileSystemCalls();
  return calls;
}

}  // namespace quarne
