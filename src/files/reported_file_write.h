#pragma once
// A safe rewrite, as ReplaceFile does it, for the files the station can do without:
// a failure is handed back to the caller instead of stopping the program.

#include <string>
#include <string_view>

namespace quarne {

struct FileWriteOutcome {
  bool written = false;
  int error_number = 0;  // errno of the call that failed; 0 when written
  std::string message;   // "NAME: cause"; empty when written
};

// `name` (in the current folder) holds `bytes` afterwards, or is as it was. They are
// written to TemporaryNameFor(name), flushed, renamed over `name`, and the folder is
// flushed. A failure before the rename removes the temporary file; a failed flush of
// the folder comes after it and leaves the new file in place. A new file gets the
// permission bits of any new file (0666 less the umask). The calls go through
// FileCalls (file_system_calls.h).
FileWriteOutcome ReplaceFileReporting(std::string_view name, std::string_view bytes);

}  // namespace quarne
