// The upload end to end: the built station, run headless with a station record whose
// account is on an FTP server this test starts on the loopback, sends its upload file
// and colorgramme at every change of hour; a server that never answers leaves it
// counting as ever and ending in time; the password shows nowhere.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "uplink/ftp_test_server.h"

namespace quarne {
namespace {

using testing::ReadFile;
using testing::TempFolder;
using testing::WriteFile;

const std::string StationConfig = "COM1\r\n 12566\r\n10\r\nNO FILE\r\n0\r\n0\r\nGB\r\n";
const std::string Password = "echo-1234";

class NetworkUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(folder_ / "QNC.CFG", StationConfig);
    WriteFile(folder_ / "sauve", "");
  }

  void WriteRecord(int port, const std::string& password = Password) {
    WriteFile(folder_ / "STATION.INI", "observer = Test_1\nftp_host = 127.0.0.1:" + std::to_string(port) +
                                           "\nftp_user = meteor\nftp_password = " + password +
                                           "\nftp_folder = station/reports\n");
    chmod((folder_ / "STATION.INI").c_str(), 0600);
  }

  // Three virtual hours from 22:30.
  testing::ProgramRun Run() {
    WriteFile(folder_ / "script", std::to_string(3 * 3600) + " close\n");
    return testing::RunQuarne({"--headless", "--start", "2003-01-31T22:30:00", "--com", "1=sim:seed=5,echoes=300",
                               "--script", "script", "--trace", "trace"},
                              folder_.path(), {{"TZ", "UTC"}});
  }

  TempFolder folder_;
};

TEST_F(NetworkUpload, TheServerReceivesTheFilesEveryHourIntact) {
  testing::FtpTestServer server;
  WriteRecord(server.port());
  const testing::ProgramRun run = Run();
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "a sent file is no news on the terminal";

  const std::filesystem::path folder = server.root() / "station" / "reports";
  for (const char* name : {"Test_1_022003rmob.TXT", "Test_1_022003.jpg", "Test_1_012003rmob.TXT", "Test_1_012003.jpg"})
    EXPECT_EQ(ReadFile(folder / name), ReadFile(folder_ / name)) << name << " as the station last wrote it";
  // Three changes of hour and the end each hand the files over; in virtual time they come
  // faster than a round on the loopback, so later ones may merge into one round.
  EXPECT_GE(server.LogCount("received station/reports/Test_1_022003rmob.TXT"), 1u);
  EXPECT_GE(server.LogCount("received station/reports/Test_1_012003rmob.TXT"), 1u) << "January's last hour, at midnight";
  const std::string trace = ReadFile(folder_ / "trace");
  EXPECT_NE(trace.find("upload Test_1_022003.jpg sent"), std::string::npos) << trace;
  EXPECT_EQ(trace.find(Password), std::string::npos);
}

TEST_F(NetworkUpload, AServerThatNeverAnswersLeavesTheStationCountingAndEndingInTime) {
  const testing::ProgramRun without_record = Run();
  ASSERT_EQ(without_record.exit_status, 0);
  const std::string counted = ReadFile(folder_ / "01022003.sta");

  testing::SilentPort silent;
  WriteRecord(silent.port());
  const auto start = std::chrono::steady_clock::now();
  const testing::ProgramRun run = Run();
  const auto took = std::chrono::steady_clock::now() - start;
  ASSERT_EQ(run.exit_status, 0) << run.err;
  EXPECT_EQ(ReadFile(folder_ / "01022003.sta"), counted) << "the same counts as without an upload";
  EXPECT_LT(took, std::chrono::seconds(60)) << "the end gives the upload a few seconds, not the server's silence";
  // The run is over in virtual hours long before the server's silence is a failure.
  EXPECT_NE(run.err.find("quarne: upload to 127.0.0.1:" + std::to_string(silent.port()) + " stopped at the end"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(run.err.find(Password), std::string::npos);
  EXPECT_EQ(ReadFile(folder_ / "trace").find(Password), std::string::npos);
}

// The password goes to the server and nowhere else; the lines are the same whatever it
// is, even a piece of their own words.
TEST_F(NetworkUpload, ARefusedLoginIsOneLinePerRoundAndThePasswordShowsNowhere) {
  for (const std::string password : {"x", "the", "e", Password.c_str()}) {
    SCOPED_TRACE(password);
    testing::FtpServerOptions options;
    options.password = password;
    options.refuse_logins = true;
    testing::FtpTestServer server(options);
    WriteRecord(server.port(), password);
    const testing::ProgramRun run = Run();
    ASSERT_EQ(run.exit_status, 0) << run.err;
    const std::string server_name = "127.0.0.1:" + std::to_string(server.port());
    const std::string failed = "quarne: upload to " + server_name + " failed: Access denied: 530";
    std::istringstream lines(run.err);
    int failures = 0;
    for (std::string line; std::getline(lines, line);) {
      if (line == failed + "; next try at the next hour") {
        ++failures;
      } else {
        EXPECT_TRUE(line == failed + "; not sent before the end" || line.starts_with("quarne: upload to " + server_name + " stopped at the end: "))
            << line;
      }
    }
    EXPECT_GE(failures, 1) << run.err;
    EXPECT_GE(server.LogCount("login-failed meteor"), 1u);
    EXPECT_TRUE(std::filesystem::exists(folder_ / "Test_1_022003rmob.TXT")) << "the files are kept at home";
    if (password != Password) continue;
    EXPECT_EQ(run.err.find(password), std::string::npos) << run.err;
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename() == "STATION.INI") continue;
      EXPECT_EQ(ReadFile(entry.path()).find(password), std::string::npos) << entry.path();
    }
  }
}

TEST_F(NetworkUpload, AMonthWhoseColorgrammeCannotBeWrittenOffersNeitherOfItsFiles) {
  testing::FtpTestServer server;
  WriteRecord(server.port());
  // February's JPEG can never take its place: its name is a folder's.
  std::filesystem::create_directories(folder_ / "Test_1_022003.jpg" / "kept");
  const testing::ProgramRun run = Run();
  ASSERT_EQ(run.exit_status, 0) << run.err;

  const std::filesystem::path folder = server.root() / "station" / "reports";
  for (const char* name : {"Test_1_012003rmob.TXT", "Test_1_012003.jpg"})
    EXPECT_EQ(ReadFile(folder / name), ReadFile(folder_ / name)) << name << ": January's pair is whole";
  for (const char* name : {"Test_1_022003rmob.TXT", "Test_1_022003.jpg"})
    EXPECT_FALSE(std::filesystem::exists(folder / name)) << name << " would not match the other";
  EXPECT_TRUE(std::filesystem::exists(folder_ / "Test_1_022003rmob.TXT")) << "the upload file is kept at home";
  EXPECT_NE(run.err.find("quarne: upload of Test_1_022003rmob.TXT and Test_1_022003.jpg held back: "
                         "Test_1_022003.jpg not written; the server keeps the month's last pair"),
            std::string::npos)
      << run.err;
}

}  // namespace
}  // namespace quarne
