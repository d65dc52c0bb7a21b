/*
 * Ends the process in one fixed order, whether after a run-time error or a normal exit. Both ways
 * flush the text screen first and then share the same last steps: trace the exit code, remove the
 * serial ports, shut the backend down, close the trace and exit.
 */
#include "machine/runtime_error.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "machine/backend.h"
#include "machine/graphics.h"
#include "machine/text_screen.h"
#include "machine/serial_port.h"
#include "machine/trace.h"

namespace quarne {

namespace {
RunTimeErrorHook run_time_error_hook = nullptr;

[[noreturn]] void EndProcess(int exit_code) {
  TraceEvent("exit " + std::to_string(exit_code));
  // The ports' boxes go first, while the libraries behind them (a radio's, a sound
  // card's) are still whole: their own statics go at exit, in an order of their own.
  RemoveSerialBackends();
  if (BackendInstalled()) Backend().Shutdown();
  // Closed after the ports and the backend, so that whatever they trace while shutting down can
  // still be written.
  CloseTrace();
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(exit_code);
}
}  // namespace

std::string_view RunTimeErrorText(int code) {
  switch (code) {
    case FileNotFound: return "File not found";
    case PathNotFound: return "Path not found";
    case AccessDenied: return "File access denied";
    case DiskReadError: return "Disk read error";
    case DiskWriteError: return "Disk write error";
    case FileNotOpen: return "File not open";
    case InvalidNumericFormat: return "Invalid numeric format";
    case HeapOverflow: return "Heap overflow error";
    default: return "Unknown error";
  }
}

int RunTimeErrorCodeForErrno(int error_number, int fallback) {
  switch (error_number) {
    case ENOENT: return FileNotFound;
    case ENOTDIR: return PathNotFound;
    case EACCES:
    case EPERM:
    case EROFS: return AccessDenied;
    // The caller picks the fallback because errno does not tell a read from a write: EIO with
    // fallback 101 gives 101.
    default: return fallback;
  }
}

void RunTimeError(int code, std::string_view file) { RunTimeError(code, file, {}); }

void SetRunTimeErrorHook(RunTimeErrorHook hook) { run_time_error_hook = hook; }

void RunTimeError(int code, std::string_view file, std::string_view advice) {
  // Runs before anything is torn down, so a hook that throws leaves the screen and the backend as
  // they were.
  if (run_time_error_hook != nullptr) run_time_error_hook(code, file);
  // Graphics must end before the text screen is flushed and the message printed.
  if (GraphicsActive()) CloseGraph();
  FlushTextScreen();
  const std::string_view what = RunTimeErrorText(code);
  if (file.empty()) {
    std::fprintf(stderr, "Runtime error %d: %.*s\n", code, static_cast<int>(what.size()), what.data());
  } else {
    // The views need not end in a zero byte, so each is printed with its length. Code 2 with file
    // A.DAT gives "Runtime error 2: File not found: A.DAT".
    std::fprintf(stderr, "Runtime error %d: %.*s: %.*s\n", code, static_cast<int>(what.size()),
                 what.data(), static_cast<int>(file.size()), file.data());
  }
  if (!advice.empty()) std::fprintf(stderr, "%.*s\n", static_cast<int>(advice.size()), advice.data());
  EndProcess(code);
}

void ExitProgram(int exit_code) {
  FlushTextScreen();
  EndProcess(exit_code);
}

}  // namespace quarne
