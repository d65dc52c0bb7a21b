// Failing disks and folders: each failed file operation stops the program with the
// code of its cause, and every file written before is left as it was.

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "files/config_file.h"
#include "control/hour_change.h"
#include "files/day_file.h"
#include "files/files_test_support.h"
#include "files/monthly_report.h"
#include "files/safe_file_write.h"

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
      {"WriteConfig", [](StationState& s) { WriteConfig(s); }, "QNC.CFG"},
      {"WriteConfigRequest", [](StationState&) { WriteConfigRequest("*"); }, "QNC.CFG"},
      {"WriteEmptyConfig", [](StationState&) { WriteEmptyConfig(); }, "QNC.CFG", false},
      {"UpdateDayFile", [](StationState& s) { UpdateDayFile(s); }, "05012003.sta"},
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
    state.HourCountFile = "05012003.sta";
    state.BackupFile = "05012003.$$$";
    state.CurrentHour = 10;
    state.EchoCount = 4;
    state.PortName = "COM2";
    state.Language = "FR";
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
    if (mount("tmpfs", here_.c_str(), "tmpfs", 0, "size=64k") != 0) {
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
  EXPECT_EXIT(WriteConfig(state), ::testing::ExitedWithCode(3), "Runtime error 3: Path not found: QNC.CFG");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state, raw_line);
      },
      ::testing::ExitedWithCode(3), "Runtime error 3: Path not found: QNC.CFG");
  std::filesystem::current_path(folder.path());
}

TEST_F(FileFaults, FileThatCannotBeReadIsError100) {
  std::filesystem::remove(folder / "05012003.sta");
  std::filesystem::create_directory(folder / "05012003.sta");
  EXPECT_EXIT(UpdateDayFile(state), ::testing::ExitedWithCode(100),
              "Runtime error 100: Disk read error: 05012003.sta");
  std::filesystem::remove(folder / "QNC.CFG");
  std::filesystem::create_directory(folder / "QNC.CFG");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state, raw_line);
      },
      ::testing::ExitedWithCode(100), "Runtime error 100: Disk read error: QNC.CFG");
}

}  // namespace
}  // namespace quarne
