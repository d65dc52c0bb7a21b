#pragma once
// A failed file operation stops the program with the run-time error that fits its
// cause: 2 missing file, 3 missing folder, 5 no permission or a read-only disk, and
// otherwise 100 for a read, 101 for a write (a full disk among them).

#include <string>
#include <string_view>

namespace quarne {

// The code for `error_number` met while working on a file of the current folder.
int FileErrorCode(int error_number, int fallback);

// Both take the cause from errno, so call them right after the failed call. A
// missing QNC.CFG or "sauve" means the folder is no station yet: its error is
// followed by the line of StartUpAdvice.
[[noreturn]] void FileReadFailed(std::string_view file);
[[noreturn]] void FileWriteFailed(std::string_view file);

// How to make the current folder a station: the command that creates, empty, those
// of QNC.CFG and "sauve" that are missing ("" when neither is).
std::string StartUpAdvice();

}  // namespace quarne
