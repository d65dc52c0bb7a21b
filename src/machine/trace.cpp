#include "machine/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <string>

#include "machine/backend.h"
#include "machine/runtime_error.h"

namespace quarne {

namespace {
std::FILE* trace_file = nullptr;
}

void OpenTrace(const char* path) {
  CloseTrace();
  // Not blocking: a FIFO no one reads would otherwise hold the start for ever.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) {
    const int error_number = errno;
    if (error_number == ENXIO) {
      RunTimeError(DiskWriteError, path, std::string(path) + ": it is a FIFO that nothing reads, not a file");
    }
    if (error_number == EISDIR) RunTimeError(DiskWriteError, path, std::string(path) + ": it is a folder, not a file");
    RunTimeError(RunTimeErrorCodeForErrno(error_number, DiskWriteError), path);
  }
  const int flags = ::fcntl(fd, F_GETFL);
  trace_file = flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ? nullptr : ::fdopen(fd, "w");
  if (trace_file == nullptr) {
    const int error_number = errno;
    ::close(fd);
    RunTimeError(RunTimeErrorCodeForErrno(error_number, DiskWriteError), path);
  }
}

void CloseTrace() {
  if (trace_file == nullptr) return;
  std::fclose(trace_file);
  trace_file = nullptr;
}

bool TraceOpen() { return trace_file != nullptr; }

void TraceEvent(std::string_view text) {
  if (trace_file == nullptr) return;
  const std::uint64_t now_us = BackendInstalled() ? Backend().NowMicroseconds() : 0;
  std::fprintf(trace_file, "%" PRIu64 ".%06" PRIu64 " %.*s\n", now_us / 1000000, now_us % 1000000,
               static_cast<int>(text.size()), text.data());
  std::fflush(trace_file);
}

}  // namespace quarne
