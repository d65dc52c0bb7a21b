#pragma once
// The servers the uploader's tests talk to, all on the loopback: the FTP server of
// ftp_server.py in a child process, and a port that takes connections and never says
// a word. Header only: the tests' build takes only *_test.cpp from this folder.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

extern char** environ;

namespace quarne::testing {

struct FtpServerOptions {
  std::string user = "meteor";
  std::string password = "echo-1234";
  std::string perm = "elradfmw";  // pyftpdlib's rights: no "f", no rename; no "d", no delete
  std::string address = "127.0.0.1";
  int port = 0;                   // 0: one the system picks
  long read_limit = 0;            // bytes a second taken from an upload; 0: no limit
  std::string hang_on;            // a command the server never answers
  bool stall_data = false;        // the server freezes at an upload's first bytes
  bool refuse_logins = false;
  double lifetime_seconds = 60;   // it ends by itself after this, whatever happens
};

class FtpTestServer {
 public:
  explicit FtpTestServer(const FtpServerOptions& options = {}) {
    std::filesystem::create_directory(root());
    Spawn(Arguments(options));
    port_ = ReadPort();
  }
  ~FtpTestServer() { Stop(); }
  FtpTestServer(const FtpTestServer&) = delete;
  FtpTestServer& operator=(const FtpTestServer&) = delete;

  int port() const { return port_; }
  std::filesystem::path root() const { return folder_ / "root"; }
  // What the server was asked and did, one line each ("command STOR x", "received x",
  // "login-failed user").
  std::vector<std::string> Log() const {
    std::vector<std::string> lines;
    std::string text = ReadFile(folder_ / "log");
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(start, end - start));
    }
    return lines;
  }
  std::size_t LogCount(const std::string& prefix) const {
    std::size_t count = 0;
    for (const std::string& line : Log()) count += line.starts_with(prefix) ? 1 : 0;
    return count;
  }
  // A line on the server's standard input; returns once the server has acted on it.
  void Tell(const std::string& command) {
    const std::string line = command + "\n";
    if (write(to_server_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      throw std::runtime_error("the FTP test server does not listen");
    }
    if (ReadLine() != "done " + command) throw std::runtime_error("the FTP test server did not answer");
  }
  // Closing its standard input ends it; one that does not end is killed.
  void Stop() {
    if (pid_ <= 0) return;
    close(to_server_);
    close(from_server_);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (waitpid(pid_, nullptr, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > give_up) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    pid_ = -1;
  }

 private:
  std::vector<std::string> Arguments(const FtpServerOptions& options) const {
    std::vector<std::string> arguments = {
        "/usr/bin/python3", std::string(QUARNE_TEST_SOURCE_DIR) + "/uplink/ftp_server.py",
        "--root", root().string(), "--log", (folder_ / "log").string(),
        "--user", options.user, "--password", options.password, "--perm", options.perm,
        "--address", options.address, "--port", std::to_string(options.port),
        "--lifetime", std::to_string(options.lifetime_seconds), "--read-limit", std::to_string(options.read_limit)};
    if (!options.hang_on.empty()) arguments.insert(arguments.end(), {"--hang-on", options.hang_on});
    if (options.stall_data) arguments.push_back("--stall-data");
    if (options.refuse_logins) arguments.push_back("--refuse-logins");
    return arguments;
  }

  void Spawn(const std::vector<std::string>& arguments) {
    int input[2], output[2];
    if (pipe2(input, O_CLOEXEC) != 0 || pipe2(output, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    const std::string errors = (folder_ / "stderr").string();
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int failed = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    close(output[1]);
    to_server_ = input[1];
    from_server_ = output[0];
    if (failed != 0) {
      pid_ = -1;
      throw std::runtime_error("cannot start /usr/bin/python3");
    }
  }

  std::string ReadLine() {
    std::string line;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      pollfd ready{from_server_, POLLIN, 0};
      if (poll(&ready, 1, 100) <= 0) continue;
      char c = 0;
      if (read(from_server_, &c, 1) != 1) break;
      if (c == '\n') return line;
      line += c;
    }
    throw std::runtime_error("the FTP test server said nothing; see " + (folder_ / "stderr").string());
  }

  int ReadPort() {
    const std::string line = ReadLine();
    if (!line.starts_with("port ")) throw std::runtime_error("the FTP test server said: " + line);
    return std::stoi(line.substr(5));
  }

  TempFolder folder_;
  pid_t pid_ = -1;
  int to_server_ = -1;
  int from_server_ = -1;
  int port_ = 0;
};

// A port on 127.0.0.1 whose connections are taken (by the system's backlog) and never
// answered.
class SilentPort {
 public:
  SilentPort() {
    socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(socket_, 16) != 0 ||
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no loopback port");
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { Close(); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  int port() const { return port_; }
  void Close() {
    if (socket_ >= 0) close(socket_);
    socket_ = -1;
  }

 private:
  int socket_ = -1;
  int port_ = 0;
};

// A loopback port nothing listens on (for as long as nothing else takes it).
inline int ClosedPort() {
  SilentPort port;
  return port.port();
}

}  // namespace quarne::testing
