#include "files/clock_change.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include "files/day_file.h"
#include "files/echo_log.h"
#include "files/file_errors.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "station/day_file_name.h"

namespace quarne {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view UniversalWord = "UT";
constexpr std::string_view LocalWord = "local";
// More set-aside copies of one day than anyone makes; past it the rename fails.
constexpr int MostSetAsideCopies = 999;

bool IsDayStamp(std::string_view stamp) {
  return stamp.size() == 8 && std::all_of(stamp.begin(), stamp.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool Exists(const std::string& name) {
  struct stat status {};
  return lstat(name.c_str(), &status) == 0 || errno != ENOENT;
}

std::string SetAsideCandidate(std::string_view day_stamp, ClockZone zone, int copy) {
  std::string name(day_stamp);
  if (copy > 1) name += "-" + std::to_string(copy);
  return name + std::string(SetAsideSuffix(zone));
}

// `from` renamed to `to` unless `to` exists: 0, or the errno of the failure
// (EEXIST when `to` is taken).
int RenameWithoutReplacing(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // A file system without the kernel's no-replace rename: one station per folder,
  // so a look before the rename is enough.
  if (Exists(to)) return EEXIST;
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The day's echo log, when there is one, renamed to `day_file_name` + ".csv" before
// the day file goes there: a stop between the two leaves the day file to be set
// aside again under the same name. False when that name is taken.
bool SetAsideEchoLog(std::string_view day_stamp, const std::string& day_file_name) {
  const std::string log = EchoLogName(day_stamp);
  if (!Exists(log)) return true;
  const int failure = RenameWithoutReplacing(log, day_file_name + ".csv");
  if (failure == EEXIST) return false;
  if (failure != 0) {
    errno = failure;
    FileWriteFailed(log);
  }
  return true;
}

}  // namespace

ClockZone ClockZoneFrom(std::string_view bytes) {
  TextReader reader{bytes, ClockFileName};
  const ShortText line = ReadTextField(reader);
  std::string_view word = line.view();
  while (!word.empty() && (word.front() == ' ' || word.front() == '\t')) word.remove_prefix(1);
  while (!word.empty() && (word.back() == ' ' || word.back() == '\t')) word.remove_suffix(1);
  const bool universal =
      word.size() == UniversalWord.size() &&
      std::equal(word.begin(), word.end(), UniversalWord.begin(),
                 [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
  return universal ? ClockZone::Universal : ClockZone::Local;
}

ClockZone RecordedClockZone() {
  const std::optional<std::string> bytes = LoadFileIfItOpens(ClockFileName);
  return bytes ? ClockZoneFrom(*bytes) : ClockZone::Local;
}

std::string ClockFileContent(ClockZone zone) {
  return std::string(zone == ClockZone::Universal ? UniversalWord : LocalWord) + std::string(LineEnd);
}

void RecordClockZone(ClockZone zone) { ReplaceFile(ClockFileName, ClockFileContent(zone)); }

std::string_view SetAsideSuffix(ClockZone zone) { return zone == ClockZone::Universal ? ".ut" : ".local"; }

std::optional<std::string> SetAsideDayFile(std::string_view day_stamp, ClockZone written_in) {
  if (!IsDayStamp(day_stamp)) return std::nullopt;
  const std::string day_file = DayFileNameOf(day_stamp);
  if (!Exists(day_file)) return std::nullopt;
  // Nothing counted in it yet: a fresh file of the new clock is the same bytes.
  if (LoadFileIfItOpens(day_file) == FreshDayFileContent()) return std::nullopt;
  for (int copy = 1; copy <= MostSetAsideCopies; ++copy) {
    const std::string name = SetAsideCandidate(day_stamp, written_in, copy);
    if (Exists(name) || !SetAsideEchoLog(day_stamp, name)) continue;
    const int failure = RenameWithoutReplacing(day_file, name);
    if (failure == 0) return name;
    if (failure != EEXIST) {
      errno = failure;
      FileWriteFailed(day_file);
    }
  }
  errno = EEXIST;
  FileWriteFailed(day_file);
}

void SetAsideRunningDay(const DayTexts& day, ClockZone previous) {
  SetAsideDayFile(LastDayFrom(LoadFile(LastDayFileName)).view(), previous);
  SetAsideDayFile(day.DayStamp.view(), previous);
}

}  // namespace quarne
