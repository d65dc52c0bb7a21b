#include "files/file_errors.h"

#include <sys/stat.h>

#include <cerrno>

#include "machine/runtime_error.h"
#include "station/day_texts.h"
#include "station/run_settings.h"

namespace quarne {

namespace {

// The station names its files without a path, so a file that is "not found" while
// the current folder itself has been removed is really a missing folder.
bool CurrentFolderGone() {
  struct stat folder {};
  return stat(".", &folder) != 0 || folder.st_nlink == 0;
}

bool Missing(const char* name) {
  struct stat status {};
  return stat(name, &status) != 0 && errno == ENOENT;
}

bool IsStartUpFile(std::string_view file) { return file == ConfigFileName || file == LastDayFileName; }

}  // namespace

std::string StartUpAdvice() {
  const bool config = Missing(ConfigFileName), last_day = Missing(LastDayFileName);
  const std::string lead = "To start a station here, create the ";
  const std::string touch = ": > ";
  if (config && last_day) {
    return lead + "two empty files: " + touch + ConfigFileName + " && " + touch + LastDayFileName;
  }
  if (config || last_day) return lead + "empty file: " + touch + (config ? ConfigFileName : LastDayFileName);
  return {};
}

int FileErrorCode(int error_number, int fallback) {
  if (error_number == ENOENT && CurrentFolderGone()) return PathNotFound;
  return RunTimeErrorCodeForErrno(error_number, fallback);
}

void FileReadFailed(std::string_view file) {
  const int code = FileErrorCode(errno, DiskReadError);
  if (code == FileNotFound && IsStartUpFile(file)) RunTimeError(code, file, StartUpAdvice());
  RunTimeError(code, file);
}

void FileWriteFailed(std::string_view file) {
  RunTimeError(FileErrorCode(errno, DiskWriteError), file);
}

}  // namespace quarne
