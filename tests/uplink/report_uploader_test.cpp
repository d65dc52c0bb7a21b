// The uploader against real servers on the loopback: pyftpdlib in a child process
// (ftp_server.py), or a port that never answers. Real time only checks the wiring:
// every limit that must not end a transfer is far longer than the one that should,
// and the time assertions have margins of seconds.

#include "uplink/report_uploader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"
#include "uplink/ftp_test_server.h"
#include "uplink/upload_log_lines.h"

namespace quarne {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing::ClosedPort;
using testing::FtpServerOptions;
using testing::FtpTestServer;
using testing::ReadFile;
using testing::SilentPort;

constexpr auto WideMargin = 3s;
constexpr auto AtOnce = 1s;  // what "returns at once" gets, against servers silent for 10 s and more

const std::string Password = "echo-1234";

FtpAccount AccountFor(int port, const std::string& folder = "", const std::string& password = Password) {
  return FtpAccount{"127.0.0.1", port, "meteor", password, folder};
}

std::string Server(int port) { return "127.0.0.1:" + std::to_string(port); }

// connect, stall, whole, end grace
constexpr UploadLimits QuickLimits{2, 1, 10, 2};

// The reports as they come, until there are `count` or `wait` has passed.
std::vector<std::string> AwaitReports(ReportUploader& uploader, std::size_t count, Clock::duration wait = 15s) {
  std::vector<std::string> all;
  const auto give_up = Clock::now() + wait;
  while (all.size() < count && Clock::now() < give_up) {
    for (std::string& line : uploader.TakeReports()) all.push_back(std::move(line));
    if (all.size() < count) std::this_thread::sleep_for(20ms);
  }
  return all;
}

bool AwaitLog(const FtpTestServer& server, const std::string& prefix, Clock::duration wait = 10s) {
  const auto give_up = Clock::now() + wait;
  while (server.LogCount(prefix) == 0) {
    if (Clock::now() > give_up) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

template <typename Call>
Clock::duration TimeOf(Call call) {
  const auto start = Clock::now();
  call();
  return Clock::now() - start;
}

std::vector<std::string> LogLines(const FtpTestServer& server, const std::string& prefix) {
  std::vector<std::string> lines;
  for (const std::string& line : server.Log()) {
    if (line.starts_with(prefix)) lines.push_back(line);
  }
  return lines;
}

// Every regular file under the server's root, by its path there.
std::vector<std::string> FilesOn(const FtpTestServer& server) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.root())) {
    if (entry.is_regular_file()) files.push_back(std::filesystem::relative(entry.path(), server.root()).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Every byte value, the line ends of both kinds and a lone CR among them.
std::string EveryByte() {
  std::string bytes = "\r\n\n\r\r\n";
  for (int round = 0; round < 3; ++round) {
    for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  }
  return bytes + std::string(1, '\0') + "\xff\xd9";
}

const std::string TextName = "Dupont_122026rmob.TXT";
const std::string ImageName = "Dupont_122026rmob.jpg";
const std::string Text = "Dupont  122026\r\n 1| 12 | 4 |\r\n\x1a";

struct FolderCase {
  const char* what;
  const char* folder;
  const char* where;  // on the server, under the root
};

class UploadFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(UploadFolderTest, FilesArriveByteForByteInTheirFolder) {
  const FolderCase& c = GetParam();
  FtpTestServer server;
  ReportUploader uploader(AccountFor(server.port(), c.folder), QuickLimits);
  const std::string image = EveryByte();
  uploader.Offer({{TextName, Text}, {ImageName, image}});

  EXPECT_EQ(AwaitReports(uploader, 2), (std::vector<std::string>{
                                           "upload " + TextName + " sent to " + Server(server.port()),
                                           "upload " + ImageName + " sent to " + Server(server.port())}));
  const std::filesystem::path folder = std::filesystem::path(c.where);
  EXPECT_EQ(ReadFile(server.root() / folder / TextName), Text);
  EXPECT_EQ(ReadFile(server.root() / folder / ImageName), image);
  // Nothing else: no temporary left behind.
  std::vector<std::string> expected = {(folder / TextName).string(), (folder / ImageName).string()};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FilesOn(server), expected);
  uploader.Finish();
  EXPECT_EQ(server.LogCount("command USER"), 1u) << "the round's files share one login";
  EXPECT_EQ(server.LogCount("command TYPE A"), 0u) << "every file goes in binary";
}

INSTANTIATE_TEST_SUITE_P(Folders, UploadFolderTest,
                         ::testing::Values(FolderCase{"the login folder", "", ""},
                                           FolderCase{"a folder to create", "rmob", "rmob"},
                                           FolderCase{"nested, between slashes", "/rmob/2026/", "rmob/2026"},
                                           FolderCase{"with a space", "my reports", "my reports"}));

TEST(ReportUploaderTest, AServerThatRefusesRenamesGetsTheFinalNameDirectly) {
  FtpServerOptions no_rename;
  no_rename.perm = "elrwm";
  FtpTestServer server(no_rename);
  ReportUploader uploader(AccountFor(server.port()), QuickLimits);

  uploader.Offer({{TextName, "first"}});
  EXPECT_EQ(AwaitReports(uploader, 1), std::vector<std::string>{"upload " + TextName + " sent to " + Server(server.port())});
  EXPECT_EQ(ReadFile(server.root() / TextName), "first");
  uploader.Offer({{TextName, "second"}});
  EXPECT_EQ(AwaitReports(uploader, 1).size(), 1u);
  EXPECT_EQ(ReadFile(server.root() / TextName), "second");
  uploader.Finish();
  // Once refused, the temporary name is not tried again.
  EXPECT_EQ(LogLines(server, "command STOR"),
            (std::vector<std::string>{"command STOR " + TextName + ".tmp", "command STOR " + TextName,
                                      "command STOR " + TextName}));
}

TEST(ReportUploaderTest, ARoundWhoseFilesTheServerRefusesSaysOneLineNamingThem) {
  FtpServerOptions read_only;
  read_only.perm = "elr";
  FtpTestServer server(read_only);
  ReportUploader uploader(AccountFor(server.port()), QuickLimits);

  uploader.Offer({{TextName, Text}, {ImageName, EveryByte()}});
  ASSERT_TRUE(AwaitLog(server, "command STOR " + ImageName));
  std::vector<std::string> reports = AwaitReports(uploader, 2, 1s);
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
  const std::string start = "upload " + TextName + ", " + ImageName + " to " + Server(server.port()) + " failed: ";
  EXPECT_TRUE(reports[0].starts_with(start)) << reports[0];
  EXPECT_NE(reports[0].find("550"), std::string::npos) << "the server's own code: " << reports[0];
  EXPECT_TRUE(reports[0].ends_with("; next try at the next hour")) << reports[0];

  uploader.Finish();
  reports = uploader.TakeReports();
  EXPECT_TRUE(reports.empty()) << "no round was due: " << ::testing::PrintToString(reports);
}

TEST(ReportUploaderTest, OffersDuringASlowTransferLeaveOnlyTheNewestWaiting) {
  FtpServerOptions slow;
  slow.read_limit = 100'000;
  FtpTestServer server(slow);
  ReportUploader uploader(AccountFor(server.port()), UploadLimits{5, 5, 30, 2});
  // pyftpdlib takes its first 200 kB at once, then pauses two seconds.
  const std::size_t size = 250'000;

  uploader.Offer({{TextName, std::string(size, '1')}});
  ASSERT_TRUE(AwaitLog(server, "command STOR"));
  for (char version : {'2', '3', '4'}) {
    EXPECT_LT(TimeOf([&] { uploader.Offer({{TextName, std::string(size, version)}}); }), AtOnce);
  }
  const std::vector<std::string> reports = AwaitReports(uploader, 2, 30s);
  ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(reports);
  EXPECT_EQ(reports[1], "upload " + TextName + " sent to " + Server(server.port()));
  EXPECT_EQ(ReadFile(server.root() / TextName), std::string(size, '4'));
  uploader.Finish();
  EXPECT_EQ(server.LogCount("command STOR"), 2u) << "the first and the newest, nothing in between";
}

enum class Fault { RefusedLogin, NothingListening, SilentServer, UnansweredStor, StalledData };

struct FaultCase {
  const char* what;
  Fault fault;
};

// A server with a fault on one port, and a working one there once it is repaired.
class FaultyServer {
 public:
  explicit FaultyServer(Fault fault) : fault_(fault) {
    FtpServerOptions options;
    switch (fault) {
      case Fault::RefusedLogin:
        options.refuse_logins = true;
        break;
      case Fault::NothingListening:
        port_ = ClosedPort();
        return;
      case Fault::SilentServer:
        silent_ = std::make_unique<SilentPort>();
        port_ = silent_->port();
        return;
      case Fault::UnansweredStor:
        options.hang_on = "STOR";
        break;
      case Fault::StalledData:
        options.stall_data = true;
        break;
    }
    server_ = std::make_unique<FtpTestServer>(options);
    port_ = server_->port();
  }

  int port() const { return port_; }
  FtpTestServer* server() const { return server_.get(); }

  FtpTestServer& Repair() {
    if (fault_ == Fault::RefusedLogin) {
      server_->Tell("accept-logins");
      return *server_;
    }
    if (silent_) silent_->Close();
    server_.reset();
    FtpServerOptions same_port;
    same_port.port = port_;
    server_ = std::make_unique<FtpTestServer>(same_port);
    return *server_;
  }

 private:
  Fault fault_;
  int port_ = 0;
  std::unique_ptr<SilentPort> silent_;
  std::unique_ptr<FtpTestServer> server_;
};

// Larger than what the loopback's buffers take in, so that a server that stops
// reading stops the transfer.
const std::string LargeImage(16 << 20, '\xd8');

std::string FaultName(const ::testing::TestParamInfo<FaultCase>& info) {
  constexpr const char* Names[] = {"RefusedLogin", "NothingListening", "SilentServer", "UnansweredStor",
                                   "StalledData"};
  return Names[static_cast<int>(info.param.fault)];
}

class UploadFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(UploadFaultTest, OneReportNoRetryAndTheNextOfferSucceedsOnceTheServerIsBack) {
  const FaultCase& c = GetParam();
  FaultyServer faulty(c.fault);
  // Only the stall limit is short: it alone must end a silence, whatever the phase.
  const UploadLimits limits{20, 1, 40, 1};
  ReportUploader uploader(AccountFor(faulty.port()), limits);

  const auto offered = Clock::now();
  EXPECT_LT(TimeOf([&] { uploader.Offer({{ImageName, LargeImage}, {TextName, Text}}); }), AtOnce);
  const std::vector<std::string> failure = AwaitReports(uploader, 1, 20s);
  // curl judges a stall on the speed of its last five seconds.
  EXPECT_LT(Clock::now() - offered, 1s + 5s + WideMargin) << c.what;
  ASSERT_EQ(failure.size(), 1u) << c.what << ": " << ::testing::PrintToString(failure);
  EXPECT_TRUE(failure[0].starts_with("upload to " + Server(faulty.port()) + " failed: ")) << failure[0];
  EXPECT_TRUE(failure[0].ends_with("; next try at the next hour")) << failure[0];

  std::this_thread::sleep_for(2s);
  EXPECT_TRUE(uploader.TakeReports().empty()) << c.what << ": nothing is tried again before the next Offer";
  if (c.fault == Fault::RefusedLogin) {
    EXPECT_EQ(faulty.server()->LogCount("login-failed"), 1u);
    EXPECT_NE(failure[0].find("530"), std::string::npos) << "curl's words, with the server's code";
  }

  FtpTestServer& working = faulty.Repair();
  uploader.Offer({{TextName, Text + "later"}});
  const std::vector<std::string> sent = AwaitReports(uploader, 2);
  EXPECT_EQ(sent, (std::vector<std::string>{"upload " + ImageName + " sent to " + Server(faulty.port()),
                                            "upload " + TextName + " sent to " + Server(faulty.port())}))
      << c.what;
  EXPECT_EQ(ReadFile(working.root() / TextName), Text + "later");
  EXPECT_EQ(ReadFile(working.root() / ImageName), LargeImage) << "the failed file waited, with its bytes";
}

INSTANTIATE_TEST_SUITE_P(Faults, UploadFaultTest,
                         ::testing::Values(FaultCase{"the login refused", Fault::RefusedLogin},
                                           FaultCase{"nothing listening", Fault::NothingListening},
                                           FaultCase{"a server that never greets", Fault::SilentServer},
                                           FaultCase{"an upload never answered", Fault::UnansweredStor},
                                           FaultCase{"a server that stops reading", Fault::StalledData}),
                         FaultName);

class FinishFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FinishFaultTest, EndsWithinTheGraceWhateverTheServerDoes) {
  const FaultCase& c = GetParam();
  FaultyServer faulty(c.fault);
  // Every limit far past the grace: only the end's deadline can stop the transfer.
  const UploadLimits limits{20, 20, 40, 1};
  ReportUploader uploader(AccountFor(faulty.port()), limits);
  uploader.Offer({{ImageName, LargeImage}, {TextName, Text}});
  if (faulty.server() != nullptr) {
    ASSERT_TRUE(AwaitLog(*faulty.server(), "command STOR")) << c.what;
  }
  std::this_thread::sleep_for(300ms);

  EXPECT_LT(TimeOf([&] { uploader.Offer({{TextName, Text + "newer"}}); }), AtOnce) << c.what;
  EXPECT_LT(TimeOf([&] { uploader.TakeReports(); }), AtOnce) << c.what;
  EXPECT_LT(TimeOf([&] { uploader.Finish(); }), 1s + WideMargin) << c.what;
  EXPECT_EQ(uploader.TakeReports(), std::vector<std::string>{"upload to " + Server(faulty.port()) +
                                                             " stopped at the end: " + ImageName + ", " +
                                                             TextName + " not sent"});
  EXPECT_LT(TimeOf([&] { uploader.Finish(); }), AtOnce);
}

INSTANTIATE_TEST_SUITE_P(Silences, FinishFaultTest,
                         ::testing::Values(FaultCase{"a server that never greets", Fault::SilentServer},
                                           FaultCase{"an upload never answered", Fault::UnansweredStor},
                                           FaultCase{"a server that stops reading", Fault::StalledData}),
                         FaultName);

TEST(ReportUploaderTest, FinishSendsTheFilesWaitingThenIgnoresOffers) {
  FtpTestServer server;
  ReportUploader uploader(AccountFor(server.port()), UploadLimits{2, 1, 10, 5});
  uploader.Offer({{TextName, Text}, {ImageName, EveryByte()}});
  uploader.Finish();
  EXPECT_EQ(ReadFile(server.root() / TextName), Text);
  EXPECT_EQ(ReadFile(server.root() / ImageName), EveryByte());
  EXPECT_EQ(uploader.TakeReports().size(), 2u);

  uploader.Offer({{"late.TXT", "late"}});
  std::this_thread::sleep_for(200ms);
  EXPECT_TRUE(uploader.TakeReports().empty());
  EXPECT_FALSE(std::filesystem::exists(server.root() / "late.TXT"));
}

TEST(ReportUploaderTest, AnAccountWithoutHostUploadsNothing) {
  ReportUploader uploader(FtpAccount{}, QuickLimits);
  EXPECT_LT(TimeOf([&] { uploader.Offer({{TextName, Text}}); }), AtOnce);
  EXPECT_TRUE(uploader.TakeReports().empty());
  EXPECT_LT(TimeOf([&] { uploader.Finish(); }), AtOnce);
}

TEST(ReportUploaderTest, ReachesAnIpv6Address) {
  FtpServerOptions v6;
  v6.address = "::1";
  std::unique_ptr<FtpTestServer> server;
  try {
    server = std::make_unique<FtpTestServer>(v6);
  } catch (const std::exception& error) {
    GTEST_SKIP() << "no IPv6 loopback: " << error.what();
  }
  ReportUploader uploader(FtpAccount{"::1", server->port(), "meteor", Password, "rmob"}, QuickLimits);
  uploader.Offer({{TextName, Text}});
  EXPECT_EQ(AwaitReports(uploader, 1),
            std::vector<std::string>{"upload " + TextName + " sent to ::1:" + std::to_string(server->port())});
  EXPECT_EQ(ReadFile(server->root() / "rmob" / TextName), Text);
}

// Passwords that are also words, or pieces of words, of the reports or of curl's own
// messages: the reports are the same whatever the password, for no report is ever
// made with it, and none is rewritten to hide it.
class PasswordTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PasswordTest, TheReportsAreTheSameWhateverThePasswordAndHoldNoneOfIt) {
  const std::string& password = GetParam();
  FtpServerOptions refusing;
  refusing.password = password;
  refusing.refuse_logins = true;
  FtpTestServer server(refusing);

  ::testing::internal::CaptureStderr();
  std::vector<std::string> reports;
  {
    ReportUploader uploader(AccountFor(server.port(), "", password), QuickLimits);
    uploader.Offer({{TextName, Text}});
    reports = AwaitReports(uploader, 1);
    server.Tell("accept-logins");
    uploader.Offer({{TextName, Text}});
    for (std::string& line : AwaitReports(uploader, 1)) reports.push_back(std::move(line));
  }
  const std::string errors = ::testing::internal::GetCapturedStderr();

  const std::string server_name = Server(server.port());
  const std::vector<std::string> expected = {
      "upload to " + server_name + " failed: Access denied: 530; next try at the next hour",
      "upload " + TextName + " sent to " + server_name};
  EXPECT_EQ(reports, expected);
  EXPECT_EQ(ReadFile(server.root() / TextName), Text) << "the password reached the server whole";
  EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(Passwords, PasswordTest,
                         ::testing::Values("x", "the", "e", "t", "next", "denied", "530", "Access", "upload", "sent",
                                           "failed", "Access denied: 530", "127.0.0.1", "next hour",
                                           "Qv7-unlike-any-word"));

}  // namespace
}  // namespace quarne
