#pragma once
// The built station running as a child process beside the test: its standard output
// and error kept in files outside the station folder, its end by a signal or its own.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/test_support.h"

namespace quarne::testing {

class StationProcess {
 public:
  StationProcess(const std::vector<std::string>& args, const std::filesystem::path& folder) {
    const std::filesystem::path out = outputs_ / "stdout", err = outputs_ / "stderr";
    // Else the child's freopen writes out this process's pending output a second time.
    std::fflush(nullptr);
    child_ = fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(126);
      std::freopen("/dev/null", "r", stdin);
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      std::string program = QUARNE_BINARY;
      std::vector<std::string> copies = args;
      std::vector<char*> argv{program.data()};
      for (std::string& arg : copies) argv.push_back(arg.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~StationProcess() {
    if (child_ > 0 && status_ < 0) {
      kill(child_, SIGKILL);
      waitpid(child_, nullptr, 0);
    }
  }
  StationProcess(const StationProcess&) = delete;
  StationProcess& operator=(const StationProcess&) = delete;

  std::string Out() const { return ReadFile(outputs_ / "stdout"); }
  std::string Err() const { return ReadFile(outputs_ / "stderr"); }

  // The port of standard error's "status page on http://127.0.0.1:PORT/" line; 0 when
  // none came within `limit` or the station ended first.
  int PagePort(std::chrono::seconds limit) {
    const std::string mark = "quarne: status page on http://127.0.0.1:";
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < give_up && Running()) {
      const std::string err = Err();
      const std::size_t at = err.find(mark);
      if (at != std::string::npos && err.find("/\n", at) != std::string::npos)
        return std::stoi(err.substr(at + mark.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
  }

  // The exit status (128 + N for signal N), or -1 when it goes on past `limit`.
  int Wait(std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (Running() && std::chrono::steady_clock::now() < give_up)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return status_;
  }
  int Kill(std::chrono::seconds limit) {
    if (Running()) kill(child_, SIGKILL);
    return Wait(limit);
  }
  int Terminate(std::chrono::seconds limit) {
    if (Running()) kill(child_, SIGTERM);
    return Wait(limit);
  }

  bool Running() {
    if (status_ >= 0) return false;
    int status = 0;
    if (waitpid(child_, &status, WNOHANG) != child_) return true;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return false;
  }

 private:
  TempFolder outputs_;
  pid_t child_ = -1;
  int status_ = -1;
};

}  // namespace quarne::testing
