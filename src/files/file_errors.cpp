#include "files/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "machine/runtime_error.h"

namespace quarne {

namespace {

// The station names its files without a path, so a file that is "not found" while
// the current folder itself has been removed is really a missing folder.
bool CurrentFolderGone() {
  struct stat folder {};
  return stat(".", &folder) != 0 || folder.st_nlink == 0;
}

}  // namespace

int FileErrorCode(int error_number, int fallback) {
  if (error_number == ENOENT && CurrentFolderGone()) return PathNotFound;
  return RunTimeErrorCodeForErrno(error_number, fallback);
}

void FileReadFailed(std::string_view file) {
  RunTimeError(FileErrorCode(errno, DiskReadError), file);
}

void FileWriteFailed(std::string_view file) {
  RunTimeError(FileErrorCode(errno, DiskWriteError), file);
}

}  // namespace quarne
