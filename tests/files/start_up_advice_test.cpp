// A folder that is not a station yet: the missing file's run-time error is followed
// by one line saying how to start a station there, naming only the files missing.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "files/config_file.h"
#include "files/day_file.h"
#include "files/files_test_support.h"

namespace quarne {
namespace {

struct MissingFiles {
  bool config, last_day;
  const char* read;  // the file whose reading stops the program
  const char* advice;
};

void PrintTo(const MissingFiles& c, std::ostream* out) {
  *out << (c.config ? "QNC.CFG " : "") << (c.last_day ? "sauve " : "") << "missing";
}

class StartUpAdviceDeathTest : public testing::StationFolder,
                               public ::testing::WithParamInterface<MissingFiles> {};

TEST_P(StartUpAdviceDeathTest, FollowsTheError) {
  const MissingFiles c = GetParam();
  if (!c.config) Write("QNC.CFG", "");
  if (!c.last_day) Write("sauve", "");
  const std::string read = c.read;
  const std::string expected = "^Runtime error 2: File not found: " + read + "\n" + c.advice + "\n$";
  EXPECT_EXIT(
      {
        if (read == "QNC.CFG") {
          ShortText raw_line;
          ReadConfig(state.settings, raw_line);
        } else {
          ResumeOrStartDayFiles(state.day);
        }
      },
      ::testing::ExitedWithCode(2), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpAdviceDeathTest,
    ::testing::Values(
        MissingFiles{true, true, "QNC.CFG",
                     "To start a station here, create the two empty files: : > QNC\\.CFG && : > sauve"},
        MissingFiles{true, false, "QNC.CFG", "To start a station here, create the empty file: : > QNC\\.CFG"},
        MissingFiles{false, true, "sauve", "To start a station here, create the empty file: : > sauve"}));

TEST_F(StartUpAdviceDeathTest, IsNotGivenForOtherFilesOrOtherFaults) {
  Write("QNC.CFG", "");
  Write("sauve", "");
  EXPECT_EXIT(ReadDayCounts("05012003.sta"), ::testing::ExitedWithCode(2),
              "^Runtime error 2: File not found: 05012003\\.sta\n$");
  std::filesystem::remove(folder / "QNC.CFG");
  std::filesystem::create_directory(folder / "QNC.CFG");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state.settings, raw_line);
      },
      ::testing::ExitedWithCode(100),
      "^Runtime error 100: Disk read error: QNC\\.CFG\nQNC\\.CFG: it is a folder, not a file\n$");
  Write("sauve", "x");
  std::filesystem::remove(folder / "QNC.CFG");
  Write("QNC.CFG", "COM1\r\nnot a number\r\n");
  EXPECT_EXIT(
      {
        ShortText raw_line;
        ReadConfig(state.settings, raw_line);
      },
      ::testing::ExitedWithCode(106), "^Runtime error 106: Invalid numeric format: QNC\\.CFG\n$");
}

}  // namespace
}  // namespace quarne
