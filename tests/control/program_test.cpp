// The program from its command line to its exit, run as a child process.

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "machine/readme_location.h"
#include "screen/exit_screen_texts.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::ProgramRun;
using testing::RunQuarne;
using testing::TempFolder;
using testing::WriteFile;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The program runs from the build tree: its exit screen names the clone's README.
std::string ExitScreenText() {
  const std::string readme =
      std::filesystem::path(QUARNE_TEST_SOURCE_DIR "/../README.md").lexically_normal().string();
  const std::string help = "Help: " + readme;
  const std::string rows = help.size() <= 76 ? help + "\n" : "Help:\n    " + PathWithin(readme, 76) + "\n";
  return "\n\n\n\n    BY from QUARNE V 5.1 DOS !\n\n    " + rows + (help.size() <= 76 ? "\n" : "") + "    " +
         std::string(CreditLine) + "\n";
}
const std::string ExitScreen = ExitScreenText();

// A first start needs both files; empty ones are a first-use configuration.
void MakeStationFiles(const TempFolder& folder) {
  WriteFile(folder / "QNC.CFG", "");
  WriteFile(folder / "sauve", "");
}

ProgramRun RunScript(const TempFolder& folder, const std::string& script, std::vector<std::string> more = {}) {
  MakeStationFiles(folder);
  WriteFile(folder / "script.txt", script);
  std::vector<std::string> args = {"--headless", "--script", "script.txt"};
  args.insert(args.end(), more.begin(), more.end());
  return RunQuarne(args, folder.path());
}

struct PngSize {
  unsigned width = 0, height = 0;
};
PngSize ReadPngSize(const std::filesystem::path& path) {
  PngSize size;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return size;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_read_info(png, info);
    size.width = png_get_image_width(png, info);
    size.height = png_get_image_height(png, info);
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return size;
}

TEST(ProgramOptions, HelpListsTheOptionsAndExitsZero) {
  TempFolder folder;
  const ProgramRun run = RunQuarne({"--help"}, folder.path());
  EXPECT_EQ(run.exit_status, 0);
  for (const char* option : {"--headless", "--service", "--script", "--start", "--trace", "--com", "--language",
                             "--port", "--simulate", "--scale", "--list-audio", "--http", "--version", "--help"})
    EXPECT_TRUE(Contains(run.out, option)) << option;
}

TEST(ProgramOptions, VersionPrintsTheVersionAndTheCommitAndExitsZero) {
  TempFolder folder;
  const ProgramRun run = RunQuarne({"--version"}, folder.path());
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_TRUE(std::regex_match(run.out, std::regex("quarne 5\\.1 \\(commit [^ ()\n]+\\)\n"))) << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "QNC.CFG")) << "--version starts no station";
}

struct BadCommandLine {
  std::vector<std::string> args;
  std::string named;
};

void PrintTo(const BadCommandLine& c, std::ostream* out) {
  for (const std::string& arg : c.args) *out << arg << ' ';
}

class BadCommandLines : public ::testing::TestWithParam<BadCommandLine> {};

TEST_P(BadCommandLines, StopBeforeStartUpWithStatus64NamingTheOption) {
  TempFolder folder;
  const ProgramRun run = RunQuarne(GetParam().args, folder.path());
  EXPECT_EQ(run.exit_status, 64);
  EXPECT_TRUE(Contains(run.err, GetParam().named)) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadCommandLines,
    ::testing::Values(BadCommandLine{{"--headless", "--bogus"}, "--bogus"},
                      BadCommandLine{{"--headless", "stray"}, "stray"},
                      BadCommandLine{{"--headless", "--script"}, "--script"},
                      BadCommandLine{{"--headless", "--com", "5=sim"}, "--com"},
                      BadCommandLine{{"--headless", "--com", "1"}, "--com"},
                      BadCommandLine{{"--headless", "--start", "2023-02-30T10:00:00"}, "--start"},
                      BadCommandLine{{"--headless", "--start", "2023-02-03 10:00:00"}, "--start"},
                      BadCommandLine{{"--headless", "--scale=0"}, "--scale"},
                      BadCommandLine{{"--headless=yes"}, "--headless"},
                      BadCommandLine{{"--script", "s.txt"}, "--headless"},
                      BadCommandLine{{"--headless", "--script", "missing.txt"}, "missing.txt"},
                      BadCommandLine{{"--headless", "--com", "1="}, "needs a source"},
                      BadCommandLine{{"--headless", "--com", "1=wav:night.wav,foo=1"}, "unknown key \"foo\""},
                      BadCommandLine{{"--headless", "--com", "2=audio:device="}, "device= needs a value"},
                      BadCommandLine{{"--headless", "--com", "3=sim:seed=1,echoes="}, "echoes= needs a value"},
                      BadCommandLine{{"--headless", "--com", "1=wav:missing.wav"}, "cannot read missing.wav: "},
                      BadCommandLine{{"--headless", "--com", "4=msr:missing.bin"}, "cannot read missing.bin: "},
                      BadCommandLine{{"--service", "--headless"}, "--service and --headless"},
                      BadCommandLine{{"--headless", "--port", "9"}, "--port"}));

TEST(ProgramStart, AnEmptyFolderStopsWithError2AndSaysHowToStartAStationThere) {
  TempFolder folder;
  const ProgramRun run = RunQuarne({"--headless"}, folder.path());
  EXPECT_EQ(run.exit_status, 2);
  const std::string error = "Runtime error 2: File not found: QNC.CFG\n";
  const std::string advice = "To start a station here, create the two empty files: : > QNC.CFG && : > sauve\n";
  ASSERT_TRUE(run.err.ends_with(error + advice)) << run.err;
  EXPECT_EQ(std::filesystem::exists(folder / "QNC.CFG"), false) << "nothing is made for the user";
}

TEST(ProgramStart, TheAdviceWorks) {
  TempFolder folder;
  const ProgramRun refused = RunQuarne({"--headless"}, folder.path());
  ASSERT_EQ(refused.exit_status, 2);
  const std::size_t command = refused.err.rfind(": : > ");
  ASSERT_NE(command, std::string::npos) << refused.err;
  const std::string line = refused.err.substr(command + 2);
  ASSERT_EQ(std::system(("cd '" + folder.path().string() + "' && " + line).c_str()), 0) << line;
  WriteFile(folder / "script.txt", "0.1 close\n");
  const ProgramRun run = RunQuarne({"--headless", "--script", "script.txt"}, folder.path());
  EXPECT_FALSE(Contains(run.err, "Runtime error")) << run.err;
  EXPECT_FALSE(Contains(run.err, "To start a station")) << run.err;
}

TEST(ProgramScript, ABadLineStopsBeforeStartUpNamingTheFileAndTheLine) {
  TempFolder folder;
  const ProgramRun run = RunScript(folder, "# fine\n0.1 key Esc\n0.2 shout a.png\n", {"--trace", "t.txt"});
  EXPECT_EQ(run.exit_status, 64);
  EXPECT_TRUE(Contains(run.err, "script.txt")) << run.err;
  EXPECT_TRUE(Contains(run.err, "line 3")) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_FALSE(std::filesystem::exists(folder / "t.txt")) << "nothing starts";
}

TEST(ProgramScript, AShotThenCloseWritesTheScreenAndEndsOnTheExitScreen) {
  TempFolder folder;
  const ProgramRun run = RunScript(folder, "0.1 shot a.png\n0.2 close\n");
  EXPECT_EQ(run.exit_status, 0) << run.err;
  const PngSize size = ReadPngSize(folder / "a.png");
  EXPECT_EQ(size.width, 640u);
  EXPECT_EQ(size.height, 480u);
  EXPECT_EQ(run.out, ExitScreen);
}

TEST(ProgramScript, EscEndsTheWaitAndTheTraceShowsStartUpAndExit) {
  TempFolder folder;
  const ProgramRun run = RunScript(folder, "1.5 key a\n2.25 key Esc\n9 shot never.png\n", {"--trace", "t.txt"});
  EXPECT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.out, ExitScreen);
  EXPECT_FALSE(std::filesystem::exists(folder / "never.png"));
  const std::string trace = testing::ReadFile(folder / "t.txt");
  EXPECT_EQ(trace.rfind("0.000000 pointer hide\n", 0), 0u) << trace;
  EXPECT_TRUE(Contains(trace, "\n2.25")) << trace;
  EXPECT_TRUE(trace.size() > 7 && trace.substr(trace.size() - 7) == "exit 0\n") << trace;
}

TEST(ProgramScript, WithoutAScriptTheStationWaitsUntilASignalEndsIt) {
  TempFolder folder;
  MakeStationFiles(folder);
  const std::string command = "cd '" + folder.path().string() + "' && timeout --preserve-status -s TERM 1 '" + QUARNE_BINARY +
                              "' --headless --start 2003-01-05T10:30:00 > out.txt 2> err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << testing::ReadFile(folder / "err.txt");
  EXPECT_EQ(testing::ReadFile(folder / "out.txt"), ExitScreen);
}

TEST(ProgramScript, AShotThatCannotBeWrittenIsARunTimeError) {
  TempFolder folder;
  ProgramRun run = RunScript(folder, "0 shot no-such-folder/a.png\n");
  EXPECT_EQ(run.exit_status, 101);
  EXPECT_TRUE(Contains(run.err, "Runtime error 101: Disk write error: no-such-folder/a.png")) << run.err;
  EXPECT_EQ(run.out, "") << "graphics mode had not left the text screen";

  // Permissions do not bind root; sysfs refuses a new file to everyone.
  std::string denied_path = "/sys/quarne-shot.png";
  if (geteuid() != 0) {
    std::filesystem::create_directory(folder / "locked");
    std::filesystem::permissions(folder / "locked", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    denied_path = "locked/a.png";
  }
  run = RunScript(folder, "0 shot " + denied_path + "\n");
  EXPECT_EQ(run.exit_status, 5);
  EXPECT_TRUE(Contains(run.err, "Runtime error 5: File access denied: " + denied_path)) << run.err;
}

}  // namespace
}  // namespace quarne
