#pragma once
// Run-time errors stop the program as the DOS run-time did: the text screen is
// restored, "Runtime error N: WHAT: FILE" goes to standard error, exit status N.

#include <string_view>

namespace quarne {

enum RunTimeErrorCode : int {
  FileNotFound = 2,
  PathNotFound = 3,
  AccessDenied = 5,
  DiskReadError = 100,
  DiskWriteError = 101,
  FileNotOpen = 103,
  InvalidNumericFormat = 106,
  HeapOverflow = 203,
};

// What the code means, as the message shows it ("File not found", ...).
std::string_view RunTimeErrorText(int code);

// The code that fits a failed file operation's errno: 2, 3, 5, or
// `fallback` (100 for reads, 101 for writes) for anything else.
int RunTimeErrorCodeForErrno(int error_number, int fallback);

[[noreturn]] void RunTimeError(int code, std::string_view file);
// The same, with a line of `advice` printed after the message.
[[noreturn]] void RunTimeError(int code, std::string_view file, std::string_view advice);

// RunTimeError calls `hook` first with its code and file: the unattended station logs
// the stop there, and the fuzz targets throw to go on after it. nullptr and a hook
// that returns end the process as above.
using RunTimeErrorHook = void (*)(int code, std::string_view file);
void SetRunTimeErrorHook(RunTimeErrorHook hook);

// The orderly end of the process: text screen to standard output, "exit CODE"
// traced, backend shut down.
[[noreturn]] void ExitProgram(int exit_code);

}  // namespace quarne
