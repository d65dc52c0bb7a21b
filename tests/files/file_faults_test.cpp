// Failing disks and folders: each failed file operation stops the program with the
// code of its cause, and every file written before is left as it was.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/config_file.h"
#include "control/hour_change.h"
#include "files/day_file.h"
#include "files/file_system_calls.h"
#include "files/files_test_support.h"
#include "files/monthly_report.h"
#include "files/raw_recording.h"
#include "files/safe_file_write.h"
#include "machine/runtime_error.h"

namespace quarne {
namespace {

using testing::DayFileBytes;

constexpr uid_t NobodyId = 65534;

// A station's files as an earlier run left them.
const std::map<std::string, std::string> EarlierFiles = {
    {"QNC.CFG", "COM1\r\n   128\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n"},
    {"sauve", "04012003\r\n"},
    {"04012003.sta", DayFileBytes({{10, "17"}})},
    {"05012003.sta", DayFileBytes({{9, "3"}})},
    {"05012003.$$$", DayFileBytes({{9, "1"}})},
    {"RMOB0103.txt", "the last build\r\n"},
};

struct Operation {
  const char* what;
  std::function<void(StationState&)> run;
  const char* file;  // named by the error
  bool writes_bytes = true;
};

std::vector<Operation> RewritingOperations() {
  return {
      {"WriteConfig", [](StationState& s) { WriteConfig(s.settings); }, "QNC.CFG"},
      {"WriteConfigRequest", [](StationState&) { WriteConfigRequest("*"); }, "QNC.CFG"},
      {"WriteEmptyConfig", [](StationState&) { WriteEmptyConfig(); }, "QNC.CFG", false},
      {"WriteCountToDayFile", [](StationState& s) { WriteCountToDayFile(s.day, s.hour); }, "05012003.sta"},
      {"ResetDayFile", [](StationState& s) { ResetDayFile(s); }, "05012003.$$$"},
      {"BuildMonthlyReport", [](StationState&) { BuildMonthlyReport(); }, "RMOB0103.txt"},
      {"StartHour on a new day", [](StationState& s) { StartHour(s); }, "05012003.sta"},
  };
}

std::string Escaped(const std::string& name) {
  std::string pattern;
  for (const char c : name) {
    if (c == '$' || c == '.') pattern += '\\';
    pattern += c;
  }
  return pattern;
}

std::string ErrorMessage(int code, const std::string& what, const char* file) {
  return "Runtime error " + std::to_string(code) + ": " + what + ": " + Escaped(file);
}

class FileFaults : public testing::StationFolder {
 protected:
  void SetUp() override {
    StationFolder::SetUp();
    WriteEarlierFiles();
  }
  void WriteEarlierFiles() {
    for (const auto& [name, bytes] : EarlierFiles) testing::WriteFile(here_ / name, bytes);
    state.day.DayFile = "05012003.sta";
    state.day.BackupFile = "05012003.$$$";
    state.hour.CurrentHour = 10;
    state.hour.EchoCount = 4;
    state.settings.PortName = "COM2";
    state.settings.Language = "FR";
  }
  // The earlier files hold what they held, and nothing else is left beside them.
  void ExpectEarlierFilesIntact(const std::vector<std::string>& others = {}) {
    std::vector<std::string> names = others;
    for (const auto& [name, bytes] : EarlierFiles) {
      EXPECT_EQ(testing::ReadFile(here_ / name), bytes) << name;
      names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(here_)) {
      found.push_back(entry.path().filename().string());
    }
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, names) << "no temporary file is left behind";
  }
  // Each operation that writes stops with `code` and the message naming its file.
  void ExpectEveryRewriteStops(int code, const std::string& what, bool also_empty_files,
                               const std::function<void(const char* file)>& before = [](const char*) {},
                               const std::vector<std::string>& others = {}) {
    for (const Operation& op : RewritingOperations()) {
      if (!op.writes_bytes && !also_empty_files) continue;
      SCOPED_TRACE(op.what);
      EXPECT_EXIT(
          {
            before(op.file);
            op.run(state);
          },
          ::testing::ExitedWithCode(code), ErrorMessage(code, what, op.file));
      ExpectEarlierFilesIntact(others);
    }
  }

  std::filesystem::path here_ = folder.path();
};

// Root writes into any folder; the death test's child gives up those rights first.
void GiveUpRootRights() {
  if (geteuid() != 0) return;
  if (setgid(NobodyId) != 0 || setuid(NobodyId) != 0) _exit(99);
}

TEST_F(FileFaults, ReadOnlyFolderIsError5) {
  ASSERT_EQ(chmod(folder.path().c_str(), 0555), 0);
  ExpectEveryRewriteStops(5, "File access denied", true, [](const char*) { GiveUpRootRights(); });
}

TEST_F(FileFaults, ReadOnlyFileIsError5EvenInAWritableFolder) {
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  ExpectEveryRewriteStops(5, "File access denied", true, [](const char* file) {
    if (chmod(file, 0444) != 0) _exit(98);
    GiveUpRootRights();
  });
}

TEST_F(FileFaults, WriteThatFailsIsError101) {
  // The temporary file lands on a device that is always full.
  ExpectEveryRewriteStops(101, "Disk write error", false, [](const char* file) {
    std::filesystem::create_symlink("/dev/full", TemporaryNameFor(file));
  });
}

class FullDisk : public FileFaults {
 protected:
  void SetUp() override {
    StationFolder::SetUp();
    here_ = folder.path() / "disk";
    std::filesystem::create_directory(here_);
    // In a mount namespace of the test's own, the small disk goes with the process
    // however it ends (a timeout's SIGKILL too), not only at TearDown.
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", here_.c_str(), "tmpfs", 0, "size=64k") != 0) {
      GTEST_SKIP() << "a small file system needs the right to mount one";
    }
    mounted_ = true;
    std::filesystem::current_path(here_);
    WriteEarlierFiles();
    FillTheDisk();
  }
  void TearDown() override {
    if (!mounted_) return;
    std::filesystem::current_path(folder.path());
    umount(here_.c_str());
  }
  static void FillTheDisk() {
    std::FILE* filler = std::fopen("filler", "wb");
    ASSERT_NE(filler, nullptr);
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::string block(512, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    std::fclose(filler);
  }

  bool mounted_ = false;
};

TEST_F(FullDisk, FullDiskIsError101) {
  ExpectEveryRewriteStops(101, "Disk write error", false, [](const char*) {}, {"filler"});
}

TEST_F(FileFaults, MissingFolderIsError3) {
  const std::filesystem::path gone = folder.path() / "gone";
  std::filesystem::create_directory(gone);
  std::filesystem::current_path(gone);
  std::filesystem::remove(gone);
  EXPECT_EXIT(WriteConfig(state.settings), ::testing::ExitedWithCode(3), "Runtime error 3: Path not found: QNC.CFG");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state.settings, raw_line);
      },
      ::testing::ExitedWithCode(3), "Runtime error 3: Path not found: QNC.CFG");
  std::filesystem::current_path(folder.path());
}

TEST_F(FileFaults, FileThatCannotBeReadIsError100) {
  std::filesystem::remove(folder / "05012003.sta");
  std::filesystem::create_directory(folder / "05012003.sta");
  EXPECT_EXIT(WriteCountToDayFile(state.day, state.hour), ::testing::ExitedWithCode(100),
              "Runtime error 100: Disk read error: 05012003.sta");
  std::filesystem::remove(folder / "QNC.CFG");
  std::filesystem::create_directory(folder / "QNC.CFG");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state.settings, raw_line);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100: Disk read error: QNC.CFG");
}

// The system calls of the station's writes, one after another: each is logged with
// the file it works for, and the one numbered `fail_at` fails with `fail_errno`.
namespace seam {

struct Call {
  std::string kind;  // "write", "fsync", ...; the folder's own calls end in " ."
  std::string file;
  std::string bytes;  // what a rename puts in place
};

std::vector<Call> log;
std::string current_file;
std::map<int, std::string> open_files;
int calls_made = 0;
int fail_at = -1;
int fail_errno = 0;
const FileSystemCalls real = RealFileSystemCalls();

std::string KindFor(const std::string& call, int descriptor) {
  const auto found = open_files.find(descriptor);
  return found != open_files.end() && found->second == "." ? call + " ." : call;
}

bool Called(const std::string& kind) {
  log.push_back({kind, current_file, {}});
  if (calls_made++ != fail_at) return false;
  errno = fail_errno;
  return true;
}

const FileSystemCalls logged = {
    .open =
        [](const char* path, int flags, mode_t mode) {
          const std::string name = path;
          if (name != ".") current_file = name.ends_with(".tmp") ? name.substr(0, name.size() - 4) : name;
          if (Called(name == "." ? "open ." : "open")) return -1;
          const int descriptor = real.open(path, flags, mode);
          if (descriptor >= 0) open_files[descriptor] = name;
          return descriptor;
        },
    .write = [](int descriptor, const void* bytes, std::size_t size) -> ssize_t {
      return Called(KindFor("write", descriptor)) ? -1 : real.write(descriptor, bytes, size);
    },
    .fsync = [](int descriptor) { return Called(KindFor("fsync", descriptor)) ? -1 : real.fsync(descriptor); },
    .fchmod = [](int descriptor, mode_t mode) {
      return Called(KindFor("fchmod", descriptor)) ? -1 : real.fchmod(descriptor, mode);
    },
    .close =
        [](int descriptor) {
          const bool fails = Called(KindFor("close", descriptor));
          open_files.erase(descriptor);
          // The descriptor is closed all the same, as close does even when it reports a failure.
          const int closed = real.close(descriptor);
          return fails ? -1 : closed;
        },
    .rename =
        [](const char* from, const char* to) {
          if (Called("rename")) return -1;
          log.back().bytes = testing::ReadFile(from);
          return real.rename(from, to);
        },
};

void Install(int fail_at_call, int error_number) {
  log.clear();
  open_files.clear();
  current_file.clear();
  calls_made = 0;
  fail_at = fail_at_call;
  fail_errno = error_number;
  FileCalls() = logged;
}

void Remove() { FileCalls() = real; }

}  // namespace seam

struct SystemCallFault {
  const char* kind;
  int error_number;
  int code;  // 0: the station goes on, nothing is lost
};

const std::vector<SystemCallFault> SystemCallFaults = {
    {"open", EACCES, 5},    {"open", EROFS, 5},   {"open", ENOSPC, 101},  {"fchmod", EPERM, 5},
    {"write", ENOSPC, 101}, {"write", EIO, 101},  {"write", EDQUOT, 101}, {"fsync", EIO, 101},
    {"close", EIO, 101},    {"rename", EACCES, 5}, {"rename", EIO, 101},  {"open .", EMFILE, 101},
    {"fsync .", EIO, 101},  {"close .", EIO, 0},
};

using Folder = std::map<std::string, std::string>;

class FailingSystemCalls : public FileFaults {
 protected:
  // The folder as the earlier run left it, the machine and the state as at start.
  void Restart() {
    for (const auto& entry : std::filesystem::directory_iterator(here_)) std::filesystem::remove_all(entry);
    state = StationState{};
    StartMachine(testing::LocalTime(2003, 1, 5, 10, 30, 0));
    WriteEarlierFiles();
  }
  Folder Contents() const {
    Folder contents;
    for (const auto& entry : std::filesystem::directory_iterator(here_)) {
      contents[entry.path().filename().string()] = testing::ReadFile(entry.path());
    }
    return contents;
  }
  // What is in the folder when call `failed` of the clean run fails: the files
  // renamed into place before it are new, all others as they were.
  static Folder ExpectedAfter(int failed, const std::vector<seam::Call>& calls) {
    Folder expected(EarlierFiles.begin(), EarlierFiles.end());
    for (int i = 0; i < failed; ++i) {
      if (calls[i].kind == "rename") expected[calls[i].file] = calls[i].bytes;
    }
    return expected;
  }
};

TEST_F(FailingSystemCalls, EachCallOfEachRewriteFailsInTurn) {
  for (const Operation& op : RewritingOperations()) {
    SCOPED_TRACE(op.what);
    Restart();
    seam::Install(-1, 0);
    op.run(state);
    seam::Remove();
    const std::vector<seam::Call> calls = seam::log;
    const Folder clean = Contents();
    ASSERT_EQ(ExpectedAfter(static_cast<int>(calls.size()), calls), clean) << "the log accounts for every file";

    int faults_met = 0;
    for (const SystemCallFault& fault : SystemCallFaults) {
      for (int i = 0; i < static_cast<int>(calls.size()); ++i) {
        if (calls[i].kind != fault.kind) continue;
        ++faults_met;
        SCOPED_TRACE(std::string(fault.kind) + " of " + calls[i].file + " fails with " +
                     std::strerror(fault.error_number) + ", call " + std::to_string(i));
        Restart();
        const std::string message =
            fault.code == 0 ? "" : ErrorMessage(fault.code, std::string(RunTimeErrorText(fault.code)),
                                                calls[i].file.c_str());
        EXPECT_EXIT(
            {
              seam::Install(i, fault.error_number);
              op.run(state);
              std::fflush(stderr);
              _exit(0);
            },
            ::testing::ExitedWithCode(fault.code), message);
        EXPECT_EQ(Contents(), fault.code == 0 ? clean : ExpectedAfter(i, calls))
            << "files as they were, those renamed already new, no temporary left";
      }
    }
    EXPECT_GE(faults_met, op.writes_bytes ? 10 : 7) << "every kind of call is met";
  }
}

TEST_F(FailingSystemCalls, AFailedEchoIndexAppendKeepsTheLinesBefore) {
  struct Case {
    const char* kind;
    int error_number, code;
    bool line_written;
  };
  const std::string earlier = "1;       0;     128\r\n";
  for (const Case c : {Case{"open", EACCES, 5, false}, Case{"open", ENOSPC, 101, false},
                       Case{"write", ENOSPC, 101, false}, Case{"write", EIO, 101, false},
                       Case{"close", EIO, 101, true}}) {
    SCOPED_TRACE(std::string(c.kind) + " fails with " + std::strerror(c.error_number));
    Restart();
    testing::WriteFile(here_ / "05010310.NDX", earlier);
    state.settings.RawRecording = true;
    state.raw.EchoIndexFile = "05010310.NDX";
    state.hour.EchoCount = 2;
    state.raw.BlockStartPosition = 256;
    state.raw.BlockEndPosition = 384;
    const int call = std::string(c.kind) == "open" ? 0 : std::string(c.kind) == "write" ? 1 : 2;
    EXPECT_EXIT(
        {
          seam::Install(call, c.error_number);
          WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount);
          _exit(0);
        },
        ::testing::ExitedWithCode(c.code),
        ErrorMessage(c.code, std::string(RunTimeErrorText(c.code)), "05010310.NDX"));
    const std::string line = c.line_written ? "2;     256;     384\r\n" : "";
    EXPECT_EQ(testing::ReadFile(here_ / "05010310.NDX"), earlier + line);
  }
  seam::Install(-1, 0);
  WriteEchoIndexLine(state.raw, state.settings.RawRecording, state.hour.EchoCount);
  seam::Remove();
  ASSERT_EQ(seam::log.size(), 3u);
  EXPECT_EQ(seam::log[0].kind + seam::log[1].kind + seam::log[2].kind, "openwriteclose");
}

}  // namespace
}  // namespace quarne
