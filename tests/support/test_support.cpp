#include "support/test_support.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quarne::testing {

TempFolder::TempFolder(bool enter) : entered_(enter) {
  std::string pattern = (std::filesystem::temp_directory_path() / "quarne-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  if (entered_) {
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (entered_) std::filesystem::current_path(previous_, ignored);
  // A test may have made the folder read-only; give the rights back to remove it.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::string TestEmulator() {
  const char* emulator = std::getenv("QUARNE_TEST_EMULATOR");
  return emulator != nullptr ? emulator : "";
}

double RealTimeAllowance() { return TestEmulator().empty() ? 1.0 : 20.0; }

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::vector<std::string> SplitCrLfLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

ProgramRun RunQuarne(const std::vector<std::string>& args, const std::filesystem::path& folder) {
  return RunQuarne(args, folder, {});
}

ProgramRun RunQuarne(const std::vector<std::string>& args, const std::filesystem::path& folder,
                     const std::vector<std::pair<std::string, std::string>>& environment) {
  return RunProgram(QUARNE_BINARY, args, folder, environment);
}

ProgramRun RunProgram(const std::filesystem::path& program_path, const std::vector<std::string>& args,
                      const std::filesystem::path& folder,
                      const std::vector<std::pair<std::string, std::string>>& environment) {
  const std::filesystem::path out_path = folder / ".quarne-stdout";
  const std::filesystem::path err_path = folder / ".quarne-stderr";
  // The child's environment, made before the fork: this one's, with `environment` over it.
  std::vector<std::string> variables;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    const std::string name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const auto& given : environment) replaced = replaced || given.first == name;
    if (!replaced) variables.push_back(text);
  }
  for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "r", stdin);
    std::freopen(out_path.c_str(), "w", stdout);
    std::freopen(err_path.c_str(), "w", stderr);
    std::vector<char*> argv;
    std::string program = program_path.string();
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (auto& a : copies) argv.push_back(a.data());
    argv.push_back(nullptr);
    execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  ProgramRun run;
  run.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadFile(out_path);
  run.err = ReadFile(err_path);
  std::error_code ignored;
  std::filesystem::remove(out_path, ignored);
  std::filesystem::remove(err_path, ignored);
  return run;
}

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

ScopedTimeZone::ScopedTimeZone(const std::string& zone) {
  if (const char* tz = std::getenv("TZ")) previous_ = tz;
  setenv("TZ", zone.c_str(), 1);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  if (previous_) {
    setenv("TZ", previous_->c_str(), 1);
  } else {
    unsetenv("TZ");
  }
  tzset();
}

bool TimeZoneKnown(const std::string& zone) {
  const char* folder = std::getenv("TZDIR");
  const std::filesystem::path database = folder != nullptr && *folder != '\0' ? folder : "/usr/share/zoneinfo";
  std::error_code ignored;
  return std::filesystem::is_regular_file(database / zone, ignored);
}

}  // namespace quarne::testing
