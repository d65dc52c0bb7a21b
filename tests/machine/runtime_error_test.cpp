#include "machine/runtime_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <string_view>

#include "machine/delay.h"
#include "machine/trace.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using ::testing::ExitedWithCode;

TEST(RunTimeErrorCodes, FollowTheErrnoOfTheFailedOperation) {
  struct Case {
    int error_number, fallback, code;
  };
  for (const Case c : {Case{ENOENT, 100, 2}, Case{ENOTDIR, 101, 3}, Case{EACCES, 100, 5}, Case{EPERM, 101, 5},
                       Case{EROFS, 101, 5}, Case{ENOSPC, 101, 101}, Case{EIO, 100, 100}, Case{EISDIR, 101, 101}})
    EXPECT_EQ(RunTimeErrorCodeForErrno(c.error_number, c.fallback), c.code) << c.error_number;
}

TEST(RunTimeErrorCodes, HaveTheirTexts) {
  EXPECT_EQ(RunTimeErrorText(2), "File not found");
  EXPECT_EQ(RunTimeErrorText(3), "Path not found");
  EXPECT_EQ(RunTimeErrorText(5), "File access denied");
  EXPECT_EQ(RunTimeErrorText(100), "Disk read error");
  EXPECT_EQ(RunTimeErrorText(101), "Disk write error");
  EXPECT_EQ(RunTimeErrorText(103), "File not open");
  EXPECT_EQ(RunTimeErrorText(106), "Invalid numeric format");
}

TEST(RunTimeErrorDeathTest, StopsWithTheMessageAndTheCodeAsExitStatus) {
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(RunTimeError(106, "QNC.CFG"), ExitedWithCode(106),
              "^Runtime error 106: Invalid numeric format: QNC\\.CFG\n$");
  EXPECT_EXIT(RunTimeError(2, "sauve"), ExitedWithCode(2), "Runtime error 2: File not found: sauve");
}

TEST(RunTimeErrorDeathTest, AdviceIsOneLineAfterTheMessage) {
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(RunTimeError(2, "sauve", "Make one."), ExitedWithCode(2),
              "^Runtime error 2: File not found: sauve\nMake one\\.\n$");
  EXPECT_EXIT(RunTimeError(2, "sauve", ""), ExitedWithCode(2), "^Runtime error 2: File not found: sauve\n$");
}

struct Stopped {
  int code;
  std::string file;
};

TEST(RunTimeErrorHook, AHookThatThrowsKeepsTheProcess) {
  testing::FreshHeadlessMachine();
  SetRunTimeErrorHook([](int code, std::string_view file) { throw Stopped{code, std::string(file)}; });
  try {
    RunTimeError(106, "QNC.CFG");
    ADD_FAILURE() << "RunTimeError returned";
  } catch (const Stopped& stopped) {
    EXPECT_EQ(stopped.code, 106);
    EXPECT_EQ(stopped.file, "QNC.CFG");
  }
  SetRunTimeErrorHook(nullptr);
}

TEST(RunTimeErrorDeathTest, AHookThatReturnsStillEndsTheProcess) {
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(
      {
        SetRunTimeErrorHook([](int, std::string_view) {});
        RunTimeError(2, "sauve");
      },
      ExitedWithCode(2), "^Runtime error 2: File not found: sauve\n$");
}

TEST(RunTimeErrorDeathTest, TracesTheExitAtTheVirtualTime) {
  testing::TempFolder folder;
  const auto trace = folder / "trace.txt";
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(
      {
        OpenTrace(trace.c_str());
        Delay(1500);
        RunTimeError(5, "RMOB0103.txt");
      },
      ExitedWithCode(5), "Runtime error 5: File access denied: RMOB0103\\.txt");
  EXPECT_EQ(testing::ReadFile(trace), "0.000000 delay 1500\n1.500000 exit 5\n");
}

TEST(ExitProgramDeathTest, EndsWithTheCodeGiven) {
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(ExitProgram(0), ExitedWithCode(0), "");
  EXPECT_EXIT(ExitProgram(3), ExitedWithCode(3), "");
}

TEST(TraceDeathTest, ATraceFileThatCannotBeCreatedIsARunTimeError) {
  testing::FreshHeadlessMachine();
  EXPECT_EXIT(OpenTrace("/nonexistent-folder/trace.txt"), ExitedWithCode(2),
              "Runtime error 2: File not found: /nonexistent-folder/trace\\.txt");
}

}  // namespace
}  // namespace quarne
