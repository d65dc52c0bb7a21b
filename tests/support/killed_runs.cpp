#include "support/killed_runs.h"

#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <thread>

namespace quarne::testing {

pid_t StartQuarneChild(const std::filesystem::path& folder, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  std::string binary = QUARNE_BINARY;
  argv.push_back(binary.data());
  std::vector<std::string> copies = args;
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) != 0) _exit(126);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execv(QUARNE_BINARY, argv.data());
    _exit(127);
  }
  return child;
}

int WaitForChild(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  return status;
}

bool KilledOutright(int status) { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

bool KillAtRewrite(const std::filesystem::path& folder, int nth, const std::function<pid_t()>& start) {
  const int watch = inotify_init1(IN_CLOEXEC);
  if (watch < 0 || inotify_add_watch(watch, folder.c_str(), IN_CREATE) < 0) return false;
  const pid_t child = start();
  int seen = 0, status = 0;
  bool ended = false;
  alignas(inotify_event) char buffer[4096];
  while (seen < nth) {
    pollfd ready{watch, POLLIN, 0};
    if (poll(&ready, 1, 50) == 0) {
      ended = waitpid(child, &status, WNOHANG) == child;
      if (ended) break;  // it ended before that rewrite
      continue;
    }
    const ssize_t length = read(watch, buffer, sizeof buffer);
    if (length <= 0) break;
    for (char* at = buffer; at < buffer + length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      if (event->len > 0 && std::string(event->name).ends_with(".tmp") && ++seen == nth) kill(child, SIGKILL);
      at += sizeof(inotify_event) + event->len;
    }
  }
  close(watch);
  if (ended) return false;
  kill(child, SIGKILL);
  return KilledOutright(WaitForChild(child));
}

bool KillAfter(std::chrono::microseconds delay, const std::function<pid_t()>& start) {
  const pid_t child = start();
  std::this_thread::sleep_for(delay);
  kill(child, SIGKILL);
  return KilledOutright(WaitForChild(child));
}

}  // namespace quarne::testing
