#pragma once
// Helpers shared by the tests: temporary station folders, files, running the program,
// and a fresh headless machine for tests that call the station directly.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace quarne::testing {

// A new empty folder under the system's temporary folder, removed with the object.
// While `enter` is true the process works inside it (the station's files are in the
// current folder).
class TempFolder {
 public:
  explicit TempFolder(bool enter = false);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
  bool entered_;
};

std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
// Lines split on CR LF (a missing final CR LF leaves a last line without it).
std::vector<std::string> SplitCrLfLines(const std::string& bytes);

struct ProgramRun {
  int exit_status = -1;
  std::string out, err;
};
// Runs the built quarne with `args` in `folder`, standard input closed.
ProgramRun RunQuarne(const std::vector<std::string>& args, const std::filesystem::path& folder);
// The same with `environment` (name, value) set in the child only, such as its TZ.
ProgramRun RunQuarne(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::vector<std::pair<std::string, std::string>>& environment);
// The same with another copy of the program, at `program`.
ProgramRun RunProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const std::filesystem::path& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment = {});

// The process's TZ set to `zone` (and tzset called) for the object's life; the TZ it
// had, or none, is given back after.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const std::string& zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<std::string> previous_;
};
// The zone's file is in the system's zone database (tzdata): a zone unknown to the C
// library reads silently as UT, which would make a test of zones test nothing.
bool TimeZoneKnown(const std::string& zone);

// The emulator the tests run under, as a cross build's ctest names it in
// QUARNE_TEST_EMULATOR (/usr/bin/qemu-aarch64-static), or empty on the build machine's own processor.
std::string TestEmulator();
// The factor an upper bound of real time is stretched by: 1 on the build machine's own
// processor, 20 under an emulator, which runs the station 14 to 17 times slower.
double RealTimeAllowance();

// A local time as time_t: 2003-01-05 10:30:00 is LocalTime(2003, 1, 5, 10, 30, 0).
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second);

// A fresh machine for in-process tests: the headless backend at `start` with an
// empty script, graphics initialised and cleared, key queue, pointer driver and text
// screen reset, no serial backends, no orderly end pending.
void FreshHeadlessMachine(std::time_t start = 0);

// Adds script lines ("T command args...", T counted from the machine's start) to the
// fresh machine's headless driver; a line that does not parse throws.
void QueueScriptForTest(const std::string& script_text);
// The headless machine's virtual time since its start.
std::uint64_t VirtualMicroseconds();

}  // namespace quarne::testing
