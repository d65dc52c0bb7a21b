#include "files/safe_file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "files/clock_change.h"
#include "files/file_errors.h"
#include "files/file_system_calls.h"
#include "files/station_record_file.h"
#include "station/day_file_name.h"
#include "station/day_texts.h"
#include "station/run_settings.h"

namespace quarne {

namespace {

constexpr mode_t NewFileMode = 0666;  // the umask decides, as for any new file
constexpr mode_t PermissionBits = 0777;
constexpr std::string_view TemporarySuffix = ".tmp";

FileWriteOutcome Failed(std::string_view name, int cause) {
  return {false, cause, std::string(name) + ": " + std::strerror(cause)};
}

// The temporary file goes, and the outcome keeps the cause that led here.
FileWriteOutcome Abandon(const std::string& temporary, std::string_view name, int cause) {
  unlink(temporary.c_str());
  return Failed(name, cause);
}

bool WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = FileCalls().write(descriptor, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// The rename is on disk only once the folder that holds the names is.
bool FlushCurrentFolder() {
  const int folder = FileCalls().open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (folder < 0) return false;
  const bool flushed = FileCalls().fsync(folder) == 0;
  const int cause = errno;
  FileCalls().close(folder);  // a read-only descriptor: nothing is lost when this fails
  errno = cause;
  return flushed;
}

// The permission bits of the file to be replaced (0 when there is none yet); false
// when they cannot be read.
bool PermissionsToKeep(const std::string& target, std::optional<mode_t>& permissions) {
  struct stat status {};
  if (stat(target.c_str(), &status) != 0) return errno == ENOENT;
  permissions = status.st_mode & PermissionBits;
  return true;
}

int OpenTemporary(const std::string& temporary) {
  const int descriptor = FileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, NewFileMode);
  if (descriptor >= 0 || (errno != EACCES && errno != EPERM)) return descriptor;
  // A stale temporary that may not be written (another user's, or made read-only)
  // is in the way only by its name.
  const int cause = errno;
  if (unlink(temporary.c_str()) != 0) {
    errno = cause;
    return -1;
  }
  return FileCalls().open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, NewFileMode);
}

// Set on the descriptor, so the umask cannot narrow them and no name is looked up
// again; only on a regular file, never on whatever a name put in the way leads to.
bool KeepPermissions(int descriptor, mode_t permissions) {
  struct stat status {};
  if (fstat(descriptor, &status) != 0) return false;
  return !S_ISREG(status.st_mode) || FileCalls().fchmod(descriptor, permissions) == 0;
}

bool AllDigits(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// `stem` with `digits` digits after `prefix` and then `suffix`.
bool Matches(std::string_view stem, std::string_view prefix, std::size_t digits, std::string_view suffix) {
  if (stem.size() != prefix.size() + digits + suffix.size()) return false;
  return stem.starts_with(prefix) && stem.ends_with(suffix) && AllDigits(stem.substr(prefix.size(), digits));
}

// OBSERVER_MMYYYYrmob.TXT, OBSERVER_MMYYYYrmob.png, OBSERVER_MMYYYY.jpg.
bool IsNetworkFile(std::string_view stem) {
  const std::size_t mark = stem.rfind('_');
  if (mark == std::string_view::npos || !IsObserverCode(stem.substr(0, mark))) return false;
  const std::string_view rest = stem.substr(mark + 1);
  return Matches(rest, "", 6, "rmob.TXT") || Matches(rest, "", 6, "rmob.png") || Matches(rest, "", 6, ".jpg");
}

// `name` is what ReplaceFile would write for one of the station's rewritten files.
bool IsStationTemporary(std::string_view name) {
  if (!name.ends_with(TemporarySuffix)) return false;
  const std::string_view stem = name.substr(0, name.size() - TemporarySuffix.size());
  return stem == ConfigFileName || stem == LastDayFileName || stem == ClockFileName ||
         IsDayFileName(stem) || Matches(stem, "", 8, ".$$$") || Matches(stem, "", 8, ".csv") ||
         Matches(stem, "", 8, ".$$$.csv") || Matches(stem, "RMOB", 4, ".txt") || IsNetworkFile(stem);
}

}  // namespace

int RemoveStaleTemporaries() {
  int removed = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(".", error), end; !error && entry != end; entry.increment(error)) {
    if (!IsStationTemporary(entry->path().filename().native())) continue;
    if (entry->is_directory(error)) continue;
    if (unlink(entry->path().c_str()) == 0) ++removed;
  }
  return removed;
}

std::string TemporaryNameFor(std::string_view name) { return std::string(name) + std::string(TemporarySuffix); }

FileWriteOutcome ReplaceFileReporting(std::string_view name, std::string_view bytes) {
  const std::string target(name);
  const std::string temporary = TemporaryNameFor(name);
  // A file that may not be written is refused, as truncating it in place would be;
  // the rename alone would replace it.
  if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno != ENOENT) return Failed(name, errno);
  std::optional<mode_t> permissions;
  if (!PermissionsToKeep(target, permissions)) return Failed(name, errno);
  const int descriptor = OpenTemporary(temporary);
  if (descriptor < 0) return Failed(name, errno);
  const bool kept = !permissions || KeepPermissions(descriptor, *permissions);
  if (!kept || !WriteAll(descriptor, bytes) || FileCalls().fsync(descriptor) != 0) {
    const int cause = errno;
    FileCalls().close(descriptor);
    return Abandon(temporary, name, cause);
  }
  if (FileCalls().close(descriptor) != 0) return Abandon(temporary, name, errno);
  if (FileCalls().rename(temporary.c_str(), target.c_str()) != 0) return Abandon(temporary, name, errno);
  if (!FlushCurrentFolder()) return Failed(name, errno);
  return {true, 0, {}};
}

void ReplaceFile(std::string_view name, std::string_view bytes) {
  const FileWriteOutcome outcome = ReplaceFileReporting(name, bytes);
  if (outcome.written) return;
  errno = outcome.error_number;
  FileWriteFailed(name);
}

}  // namespace quarne
