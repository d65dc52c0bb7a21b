#pragma once
// The system calls through which the station writes its files. Tests put failing
// ones in their place to see every failure handled; the program never changes them.

#include <sys/types.h>

#include <cstddef>

namespace quarne {

struct FileSystemCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  ssize_t (*write)(int descriptor, const void* bytes, std::size_t size);
  int (*fsync)(int descriptor);
  int (*fchmod)(int descriptor, mode_t mode);
  int (*close)(int descriptor);
  int (*rename)(const char* from, const char* to);
};

// The operating system's own calls.
FileSystemCalls RealFileSystemCalls();
// The calls in use: the real ones unless a test has replaced them.
FileSystemCalls& FileCalls();

}  // namespace quarne
