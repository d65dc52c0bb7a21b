// Whole-file rewrites: the new file keeps the old one's permission bits, and the
// temporary files a killed run left behind neither break a rewrite nor stay.

#include "files/safe_file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "files/config_file.h"
#include "files/files_test_support.h"

namespace quarne {
namespace {

mode_t PermissionsOf(const std::string& name) {
  struct stat status {};
  EXPECT_EQ(stat(name.c_str(), &status), 0) << name;
  return status.st_mode & 0777;
}

// The process's umask for the test's length.
class Umask {
 public:
  explicit Umask(mode_t mask) : previous_(umask(mask)) {}
  ~Umask() { umask(previous_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t previous_;
};

class SafeFileWrite : public testing::StationFolder {};

TEST_F(SafeFileWrite, TheReplacementKeepsThePermissionsOfTheFileItReplaces) {
  const Umask mask(022);
  for (const mode_t mode : {0600, 0640, 0604, 0660, 0666, 0700}) {
    SCOPED_TRACE(mode);
    Write("QNC.CFG", "COM1\r\n");
    ASSERT_EQ(chmod("QNC.CFG", mode), 0);
    WriteConfig(state.settings);
    EXPECT_EQ(PermissionsOf("QNC.CFG"), mode);
    ReplaceFile("QNC.CFG", "again\r\n");
    EXPECT_EQ(PermissionsOf("QNC.CFG"), mode) << "and after a second run";
    EXPECT_EQ(Read("QNC.CFG"), "again\r\n");
  }
}

TEST_F(SafeFileWrite, ANewFileHasTheDefaultPermissionsOfTheUmask) {
  for (const auto& [mask, mode] : {std::pair<mode_t, mode_t>{022, 0644}, {077, 0600}, {002, 0664}}) {
    SCOPED_TRACE(mask);
    const Umask scoped(mask);
    std::filesystem::remove(folder / "sauve");
    ReplaceFile("sauve", "05012003\r\n");
    EXPECT_EQ(PermissionsOf("sauve"), mode);
  }
}

TEST_F(SafeFileWrite, AStaleTemporaryDoesNotGetInTheWay) {
  const Umask mask(022);
  struct Stale {
    const char* name;
    mode_t mode;
  };
  // Longer than the new bytes, so that anything of it kept would show.
  const std::string junk(4000, 'x');
  ASSERT_EQ(chmod(folder.path().c_str(), 0777), 0);
  for (const Stale stale : {Stale{"QNC.CFG", 0644}, Stale{"sauve", 0600}, Stale{"05012003.sta", 0444},
                            Stale{"RMOB0103.txt", 0000}}) {
    SCOPED_TRACE(stale.name);
    const std::string temporary = TemporaryNameFor(stale.name);
    Write(temporary, junk);
    ASSERT_EQ(chmod(temporary.c_str(), stale.mode), 0);
    EXPECT_EXIT(
        {
          // Without root's rights, a temporary that may not be written is met as it is.
          if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
          ReplaceFile(stale.name, "new\r\n");
          _exit(Read(stale.name) == "new\r\n" && !Exists(temporary) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST_F(SafeFileWrite, StaleTemporariesOfTheStationFilesAreRemoved) {
  const std::vector<std::string> stale = {"QNC.CFG.tmp",      "sauve.tmp",        "05012003.sta.tmp",
                                          "31122024.sta.tmp", "05012003.$$$.tmp", "RMOB0103.txt.tmp",
                                          "Dupont_2_122026rmob.TXT.tmp", "Dupont_2_122026rmob.png.tmp",
                                          "Dupont_2_122026.jpg.tmp", "05012003.csv.tmp", "05012003.$$$.csv.tmp"};
  // Files of the station, and temporaries that are not the station's, stay.
  const std::vector<std::string> kept = {"QNC.CFG",      "sauve",         "05012003.sta",     "RMOB0103.txt",
                                         "notes.tmp",    "QNC.CFG.tmp2",  "0501200.sta.tmp",  "abcd2003.sta.tmp",
                                         "RMOB01.txt.tmp", "rmob0103.txt.tmp", "05010310.RAW.tmp", "sauve.tmp.tmp",
                                         "Dupont_122026rmob.TXT", "Dupont_12026rmob.TXT.tmp", "_122026.jpg.tmp",
                                         "a.b_122026.jpg.tmp", "holiday.jpg.tmp", "05012003.csv", "05012003.$$$.csv",
                                         "0501203.csv.tmp", "night.csv.tmp", "05012003.local.csv.tmp",
                                         "05012003.csv$.tmp"};
  for (const std::string& name : stale) Write(name, "left by a killed run");
  for (const std::string& name : kept) Write(name, "kept");
  std::filesystem::create_directory(folder / "QNC.CFG.tmp.d");

  EXPECT_EQ(RemoveStaleTemporaries(), static_cast<int>(stale.size()));

  std::vector<std::string> expected = kept;
  expected.push_back("QNC.CFG.tmp.d");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Files(), expected);
  for (const std::string& name : kept) EXPECT_EQ(Read(name), "kept") << name;
  EXPECT_EQ(RemoveStaleTemporaries(), 0) << "nothing is left to remove";
}

}  // namespace
}  // namespace quarne
