// The files a port source reads (iq:'s metadata and data, a raw IQ file, msr:, wav:)
// are refused at once when they are not files on the disk or are larger than what
// they can hold: never a wait for a FIFO's writer, never /dev/zero read for ever.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "boxes/audio_box.h"
#include "boxes/iq_replay.h"
#include "boxes/serial_msr_file.h"
#include "support/audio_fixtures.h"
#include "support/iq_fixtures.h"
#include "support/test_support.h"

namespace quarne {
namespace {

using testing::TempFolder;
using testing::WriteBytes;

constexpr double RateHz = 16000;
constexpr double CentreHz = 143'050'000;
// The sanitizers' shadow memory needs far more address space than a memory limit leaves.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool UnderSanitizer = true;
#else
constexpr bool UnderSanitizer = false;
#endif
#else
constexpr bool UnderSanitizer = false;
#endif

// A refusal comes at once; a wait for a FIFO's writer would last for ever.
constexpr unsigned WatchdogS = 10;

struct Outcome {
  bool finished = false;  // false: the child hung (killed by its alarm) or crashed
  int signal = 0;
  int exit_status = -1;  // 3: an exception, such as memory running out
  bool opened = false;
  std::string message;
};

// `open` run in a child process with an alarm and a memory limit, so that a hang or
// an endless read fails the test instead of stopping the suite. `open` gives the
// refusal, or nothing when the file was taken.
Outcome InAChild(const std::function<std::optional<std::string>()>& open) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return {};
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    ::alarm(WatchdogS);
    // Under a sanitizer, the alarm alone.
    if (!UnderSanitizer) {
      const rlimit memory{4ul << 30, 4ul << 30};
      ::setrlimit(RLIMIT_AS, &memory);
    }
    // The child never returns to the test runner, whatever happens.
    try {
      const std::optional<std::string> refusal = open();
      const std::string report = refusal ? "R" + *refusal : "O";
      if (::write(pipe_ends[1], report.data(), report.size()) < 0) ::_exit(2);
    } catch (...) {
      ::_exit(3);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string report;
  char piece[4096];
  for (ssize_t got; (got = ::read(pipe_ends[0], piece, sizeof piece)) > 0;) report.append(piece, static_cast<std::size_t>(got));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome outcome;
  outcome.finished = WIFEXITED(status) && WEXITSTATUS(status) == 0 && !report.empty();
  outcome.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  outcome.opened = report == "O";
  if (!report.empty()) outcome.message = report.substr(1);
  return outcome;
}

enum class Role { IqMeta, IqData, RawCu8, Msr, Wav };
enum class Kind { Fifo, Folder, DevZero, LinkToFifo };

struct FileCase {
  const char* name;
  Role role;
  Kind kind;
  const char* said;  // what the refusal says the file is
};

void PrintTo(const FileCase& file_case, std::ostream* out) { *out << file_case.name; }

// The path the source names for its file of that role, the others written as they should be.
std::string PrepareRole(Role role, const TempFolder& folder) {
  const std::filesystem::path base = folder / "night";
  switch (role) {
    case Role::IqMeta:
      testing::WriteRawIq(testing::SigmfDataPath(base), testing::IqScene(RateHz, 0.1, 1).Next(100), IqSampleFormat::Cu8);
      return testing::SigmfMetaPath(base).string();
    case Role::IqData:
      testing::WriteSigmfMeta(base, "cu8", RateHz, CentreHz);
      return testing::SigmfDataPath(base).string();
    case Role::RawCu8: return (folder / "night.cu8").string();
    case Role::Msr: return (folder / "night.msr").string();
    case Role::Wav: return (folder / "night.wav").string();
  }
  return {};
}

// Makes `path` a thing of that kind; the path the source is given.
std::string MakeKind(Kind kind, const std::string& path, Role role, const TempFolder& folder) {
  switch (kind) {
    case Kind::Fifo: ::mkfifo(path.c_str(), 0600); return path;
    case Kind::Folder: std::filesystem::create_directory(path); return path;
    case Kind::DevZero:
      // msr: and wav: may name it as it is; the IQ files are found by their names.
      if (role == Role::Msr || role == Role::Wav) return "/dev/zero";
      std::filesystem::create_symlink("/dev/zero", path);
      return path;
    case Kind::LinkToFifo: {
      const std::string fifo = (folder / "elsewhere.fifo").string();
      ::mkfifo(fifo.c_str(), 0600);
      std::filesystem::create_symlink(fifo, path);
      return path;
    }
  }
  return path;
}

// What the source says when it opens `named` (the text after "iq:", "msr:" or "wav:").
std::optional<std::string> OpenAsTheSource(Role role, const std::string& named) {
  std::string reason;
  switch (role) {
    case Role::IqMeta:
    case Role::IqData:
    case Role::RawCu8: {
      IqReplaySettings settings;
      settings.path = named;
      if (role == Role::RawCu8) {
        settings.rate_hz = RateHz;
        settings.freq_hz = CentreHz;
      }
      settings.chain.band = AudioBand{500, 1500};
      if (OpenIqReplay(settings, reason)) return std::nullopt;
      return reason;
    }
    case Role::Msr:
      if (MakeMsrFileBackend(named, reason)) return std::nullopt;
      return reason;
    case Role::Wav:
      if (MakeAudioBoxBackend(named, true, reason)) return std::nullopt;
      return reason;
  }
  return reason;
}

class PortSourceFiles : public ::testing::TestWithParam<FileCase> {};

TEST_P(PortSourceFiles, WhatIsNotAFileIsRefusedAtOnceInOneLineNamingIt) {
  const FileCase file_case = GetParam();
  TempFolder folder;
  const std::string role_path = PrepareRole(file_case.role, folder);
  const std::string named = MakeKind(file_case.kind, role_path, file_case.role, folder);
  const std::string named_in_refusal = file_case.kind == Kind::DevZero && file_case.role >= Role::Msr ? named : role_path;
  const Outcome outcome = InAChild([&] { return OpenAsTheSource(file_case.role, named); });
  ASSERT_TRUE(outcome.finished) << "the opening hung or failed (signal " << outcome.signal << ", exit status "
                                << outcome.exit_status << ")";
  ASSERT_FALSE(outcome.opened) << "taken as a file";
  EXPECT_EQ(std::count(outcome.message.begin(), outcome.message.end(), '\n'), 0) << outcome.message;
  EXPECT_NE(outcome.message.find(named_in_refusal), std::string::npos) << outcome.message;
  EXPECT_NE(outcome.message.find(file_case.said), std::string::npos) << outcome.message;
}

std::vector<FileCase> AllFileCases() {
  struct RoleName {
    Role role;
    const char* name;
  };
  struct KindName {
    Kind kind;
    const char* name;
    const char* said;
  };
  static const RoleName roles[] = {{Role::IqMeta, "iq_meta"}, {Role::IqData, "iq_data"}, {Role::RawCu8, "raw_cu8"},
                                   {Role::Msr, "msr"},        {Role::Wav, "wav"}};
  static const KindName kinds[] = {{Kind::Fifo, "fifo", "a FIFO, not a file"},
                                   {Kind::Folder, "folder", "a folder, not a file"},
                                   {Kind::DevZero, "dev_zero", "a device, not a file"},
                                   {Kind::LinkToFifo, "link_to_fifo", "a FIFO, not a file"}};
  static std::vector<std::string> names;
  std::vector<FileCase> cases;
  names.reserve(std::size(roles) * std::size(kinds));
  for (const RoleName& role : roles) {
    for (const KindName& kind : kinds) {
      names.push_back(std::string(role.name) + "_" + kind.name);
      cases.push_back({names.back().c_str(), role.role, kind.kind, kind.said});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(PortSources, PortSourceFiles, ::testing::ValuesIn(AllFileCases()),
                         [](const ::testing::TestParamInfo<FileCase>& test) { return std::string(test.param.name); });

// Files larger than what they can hold, made sparse so that the test writes nothing.
struct LargeCase {
  const char* name;
  Role role;
  std::uint64_t bytes;
  const char* said;
};

void PrintTo(const LargeCase& large, std::ostream* out) { *out << large.name; }

class PortSourceLargeFiles : public ::testing::TestWithParam<LargeCase> {};

TEST_P(PortSourceLargeFiles, AreRefusedWithoutBeingReadWhole) {
  const LargeCase large = GetParam();
  TempFolder folder;
  const std::string path = PrepareRole(large.role, folder);
  WriteBytes(path, "");
  std::filesystem::resize_file(path, large.bytes);
  const Outcome outcome = InAChild([&] { return OpenAsTheSource(large.role, path); });
  ASSERT_TRUE(outcome.finished) << "the opening hung or failed (signal " << outcome.signal << ", exit status "
                                << outcome.exit_status << ")";
  ASSERT_FALSE(outcome.opened) << "taken whole";
  EXPECT_NE(outcome.message.find(path), std::string::npos) << outcome.message;
  EXPECT_NE(outcome.message.find(large.said), std::string::npos) << outcome.message;
}

INSTANTIATE_TEST_SUITE_P(
    PortSources, PortSourceLargeFiles,
    ::testing::Values(LargeCase{"iq_meta", Role::IqMeta, 64u << 20, "more than 4194304 bytes"},
                      LargeCase{"msr", Role::Msr, 60000u * 255u + 1u, "more than 15300000 bytes"}),
    [](const ::testing::TestParamInfo<LargeCase>& test) { return std::string(test.param.name); });

TEST(PortSourceLargeFilesTaken, AnMsrFileOfTheLargestSizeIsTaken) {
  TempFolder folder;
  const std::string path = (folder / "full.msr").string();
  WriteBytes(path, "");
  std::filesystem::resize_file(path, 60000u * 255u);
  std::string error;
  EXPECT_TRUE(MakeMsrFileBackend(path, error)) << error;
}

}  // namespace
}  // namespace quarne
