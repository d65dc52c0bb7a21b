// Each file the station reads (or, for the trace, writes) at start put in place as
// something else: a FIFO, a folder, a link to /dev/zero, a link to a file outside the
// folder. None may hold the start, none may be read without end, and a link never
// makes the station write through it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "control/station_process.h"
#include "support/test_support.h"

namespace quarne::testing {
namespace {

enum class Kind { Fifo, Folder, Zero, Outside };

const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Fifo: return "Fifo";
    case Kind::Folder: return "Folder";
    case Kind::Zero: return "DevZero";
    case Kind::Outside: return "LinkOutside";
  }
  return "";
}

struct StartFileCase {
  std::string label;
  std::string file;
  Kind kind;
  int exit_status;      // -1: the station runs on to its script's end (0)
  std::string said;     // a line of standard error holds this, "" for nothing asked
};
void PrintTo(const StartFileCase& c, std::ostream* os) { *os << c.label << '_' << KindName(c.kind); }

constexpr const char* Secret = "not-for-the-station 4711\r\n";
constexpr const char* Day = "05012003";
constexpr const char* Record =
    "observer = Test_1\necho_log = yes\nftp_host = 127.0.0.1\nftp_user = u\nftp_password_file = pw.txt\n";

class StartFile : public ::testing::TestWithParam<StartFileCase> {
 protected:
  // A station with a day counted so far, its echo log, a clock, a record and its
  // password file, so that each of them is read at start.
  void SetUp() override {
    WriteFile(folder_.path() / "QNC.CFG", "*\r\n");
    WriteFile(folder_.path() / "sauve", "");
    WriteFile(folder_.path() / "horloge", "local\r\n");
    WriteFile(folder_.path() / "STATION.INI", Record);
    WriteFile(folder_.path() / "pw.txt", "word\n");
    ::chmod((folder_.path() / "pw.txt").c_str(), 0600);
    ::chmod((folder_.path() / "STATION.INI").c_str(), 0600);
    WriteFile(folder_.path() / "script.txt", "1 key g\n2 key 1\n5 close\n300 close\n");
    ASSERT_EQ(Start(), 0);
    for (const char* made : {"horloge", "05012003.sta", "05012003.csv"}) {
      ASSERT_TRUE(std::filesystem::is_regular_file(folder_.path() / made)) << made;
    }
    WriteFile(folder_.path() / "STATION.INI", Record);
    WriteFile(folder_.path() / "pw.txt", "word\n");
    ::chmod((folder_.path() / "pw.txt").c_str(), 0600);
    ::chmod((folder_.path() / "STATION.INI").c_str(), 0600);
    WriteFile(outside_.path() / "secret", Secret);
  }

  int Start() {
    const std::vector<std::string> args = {"--headless", "--start", "2003-01-05T10:30:00", "--script",
                                           "script.txt", "--trace", "trace.txt", "--com", "1=sim"};
    station_.emplace(args, folder_.path());
    return station_->Wait(std::chrono::seconds(60));
  }

  void Replace(const std::string& name, Kind kind) {
    const std::filesystem::path path = folder_.path() / name;
    std::filesystem::remove(path);
    switch (kind) {
      case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); break;
      case Kind::Folder: std::filesystem::create_directory(path); break;
      case Kind::Zero: std::filesystem::create_symlink("/dev/zero", path); break;
      case Kind::Outside: std::filesystem::create_symlink(outside_.path() / "secret", path); break;
    }
  }

  TempFolder folder_, outside_;
  std::optional<StationProcess> station_;
};

TEST_P(StartFile, NeitherHangsNorReadsWithoutEndNorWritesThroughALink) {
  const StartFileCase& c = GetParam();
  Replace(c.file, c.kind);
  const int status = Start();
  StationProcess& station = *station_;
  ASSERT_NE(status, -1) << "the start hangs; standard error:\n" << station.Err();
  EXPECT_EQ(status, c.exit_status < 0 ? 0 : c.exit_status) << station.Err();
  if (!c.said.empty()) {
    EXPECT_NE(station.Err().find(c.said), std::string::npos) << station.Err();
  }
  EXPECT_EQ(ReadFile(outside_.path() / "secret"), Secret) << "written through the link";
  EXPECT_EQ(station.Err().find("4711"), std::string::npos) << station.Err();
  EXPECT_EQ(station.Out().find("4711"), std::string::npos);
}

std::vector<StartFileCase> Cases() {
  std::vector<StartFileCase> cases;
  const auto all = [&](const std::string& label, const std::string& file, int status, const std::string& fifo,
                       const std::string& folder, const std::string& zero, int outside_status = -1) {
    cases.push_back({label, file, Kind::Fifo, status, fifo});
    cases.push_back({label, file, Kind::Folder, status, folder});
    cases.push_back({label, file, Kind::Zero, status, zero});
    cases.push_back({label, file, Kind::Outside, outside_status, ""});
  };
  all("Configuration", "QNC.CFG", 100, "QNC.CFG: it is a FIFO", "QNC.CFG: it is a folder",
      "QNC.CFG: it is a device");
  all("LastDay", "sauve", 100, "sauve: it is a FIFO", "sauve: it is a folder", "sauve: it is a device");
  all("Clock", "horloge", 100, "horloge: it is a FIFO", "horloge: it is a folder", "horloge: it is a device");
  all("DayFile", std::string(Day) + ".sta", 100, ".sta: it is a FIFO", ".sta: it is a folder",
      ".sta: it is a device");
  all("EchoLog", std::string(Day) + ".csv", 100, ".csv: it is a FIFO", ".csv: it is a folder",
      ".csv: it is a device");
  all("StationRecord", "STATION.INI", -1, "STATION.INI is a FIFO", "STATION.INI is a folder",
      "STATION.INI is a device");
  all("PasswordFile", "pw.txt", -1, "\"pw.txt\" is a FIFO", "\"pw.txt\" is a folder", "\"pw.txt\" is a device");
  all("Script", "script.txt", 64, "script.txt: it is a FIFO", "script.txt: it is a folder",
      "script.txt: it is a device", 64);
  // Written, not read: a FIFO with no reader is refused rather than waited on; a link
  // the observer names is followed, as a shell's redirection would.
  cases.push_back({"Trace", "trace.txt", Kind::Fifo, 101, "trace.txt: it is a FIFO that nothing reads"});
  cases.push_back({"Trace", "trace.txt", Kind::Folder, 101, "trace.txt: it is a folder"});
  cases.push_back({"Trace", "trace.txt", Kind::Zero, -1, ""});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(AtStart, StartFile, ::testing::ValuesIn(Cases()),
                         [](const auto& test) { return test.param.label + KindName(test.param.kind); });

}  // namespace
}  // namespace quarne::testing
