#include "machine/trace.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "machine/backend.h"
#include "machine/runtime_error.h"

namespace quarne {

namespace {
std::FILE* trace_file = nullptr;
}

void OpenTrace(const char* path) {
  CloseTrace();
  trace_file = std::fopen(path, "w");
  if (trace_file == nullptr) RunTimeError(RunTimeErrorCodeForErrno(errno, DiskWriteError), path);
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
