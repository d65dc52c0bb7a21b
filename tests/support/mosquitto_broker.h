#pragma once
// Debian's mosquitto broker, started by a test on 127.0.0.1 with a port and a
// configuration of its own in a temporary folder, stopped when the test ends; and a
// subscriber (mosquitto_sub) that keeps every message it hears in a file.

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace quarne::testing {

// A port of the loopback nobody listens on as the call returns.
inline int UnusedLoopbackPort() {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(sock, reinterpret_cast<sockaddr*>(&address), length);
  getsockname(sock, reinterpret_cast<sockaddr*>(&address), &length);
  close(sock);
  return ntohs(address.sin_port);
}

inline bool Accepts(int port) {
  const int sock = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool connected = connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(sock);
  return connected;
}

// A child process of `argv`, its output in `out`, killed (SIGTERM) at the end.
class Child {
 public:
  Child(std::vector<std::string> argv, const std::filesystem::path& out) {
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
      std::freopen("/dev/null", "r", stdin);
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(out.c_str(), "a", stderr);
      std::vector<char*> args;
      for (std::string& arg : argv) args.push_back(arg.data());
      args.push_back(nullptr);
      execvp(args[0], args.data());
      _exit(127);
    }
  }
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  // Its end, without a signal.
  void Wait() {
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

struct BrokerUser {
  std::string name, password;
};

class MosquittoBroker {
 public:
  // `users` empty: anyone may connect.
  explicit MosquittoBroker(int port = UnusedLoopbackPort(), const std::vector<BrokerUser>& users = {})
      : port_(port) {
    std::string conf = "listener " + std::to_string(port_) + " 127.0.0.1\npersistence false\n";
    // Started by root, the broker would become the user mosquitto, who cannot read the test's folder.
    if (geteuid() == 0) conf += "user root\n";
    if (users.empty()) {
      conf += "allow_anonymous true\n";
    } else {
      const std::filesystem::path passwords = folder_ / "passwords";
      WriteFile(passwords, "");
      for (const BrokerUser& user : users) {
        const std::string command = "mosquitto_passwd -b " + passwords.string() + " '" + user.name + "' '" +
                                    user.password + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("mosquitto_passwd failed");
      }
      conf += "allow_anonymous false\npassword_file " + passwords.string() + "\n";
    }
    WriteFile(folder_ / "mosquitto.conf", conf);
    Start();
  }
  void Start() {
    broker_ = std::make_unique<Child>(
        std::vector<std::string>{"mosquitto", "-c", (folder_ / "mosquitto.conf").string()}, folder_ / "log");
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!Accepts(port_)) {
      if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("mosquitto did not start: " + Log());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  void Stop() { broker_.reset(); }
  int port() const { return port_; }
  std::string Log() const { return ReadFile(folder_ / "log"); }

 private:
  int port_;
  TempFolder folder_;
  std::unique_ptr<Child> broker_;
};

// Every message on `topic` (wildcards allowed) as "TOPIC PAYLOAD" lines, from its start.
class Subscriber {
 public:
  Subscriber(int port, const std::string& topic, const BrokerUser& user = {}) {
    std::vector<std::string> argv{"mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", topic, "-v"};
    if (!user.name.empty()) argv.insert(argv.end(), {"-u", user.name, "-P", user.password});
    child_ = std::make_unique<Child>(argv, folder_ / "messages");
    // mosquitto_sub says nothing once subscribed: a message of its own marks that.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    const std::string mark_topic = topic.substr(0, topic.find('#')) + "subscribed";
    std::vector<std::string> pub{"mosquitto_pub", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", mark_topic,
                                 "-m", "yes"};
    if (!user.name.empty()) pub.insert(pub.end(), {"-u", user.name, "-P", user.password});
    while (Text().find(" yes") == std::string::npos) {
      if (std::chrono::steady_clock::now() > give_up) throw std::runtime_error("no subscription: " + Text());
      Child(pub, folder_ / "pub").Wait();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::string Text() const { return ReadFile(folder_ / "messages"); }
  // The payloads on `topic`, in their order.
  std::vector<std::string> Payloads(const std::string& topic) const {
    std::vector<std::string> payloads;
    std::istringstream lines(Text());
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with(topic + " ")) payloads.push_back(line.substr(topic.size() + 1));
    return payloads;
  }
  // Waits until `topic` has had a payload holding `part`.
  bool Heard(const std::string& topic, const std::string& part, std::chrono::seconds limit) const {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up) {
      for (const std::string& payload : Payloads(topic))
        if (payload.find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  TempFolder folder_;
  std::unique_ptr<Child> child_;
};

}  // namespace quarne::testing
