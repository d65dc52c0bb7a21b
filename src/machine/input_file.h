#pragma once
// Files named on the command line or read at start, opened for reading only when
// they are what they must be: a file on the disk. A FIFO would hold the start until
// something writes to it, and a device such as /dev/zero never ends.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace quarne {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// What a file that is not a regular one is, from its st_mode: "a FIFO", "a folder",
// "a device", "a socket".
std::string KindOfFile(unsigned mode);

// `path` opened for reading when, once opened, it is a regular file (the type is
// that of the file opened, a symbolic link's target, checked on the open file so it
// cannot change in between). Null otherwise, with `problem` saying why without the
// path: the system's reason (errno keeps it), or what the path is instead ("it is a
// FIFO, not a file", errno then 0).
OwnedFile OpenRegularFile(const std::string& path, std::string& problem);

// The whole of a regular file of at most `largest` bytes. Empty, with `problem` as
// above, or "it holds more than N bytes, the most WHAT" (`most` says what limits it).
std::optional<std::string> ReadRegularFile(const std::string& path, std::size_t largest, const std::string& most,
                                           std::string& problem);

}  // namespace quarne
