#pragma once
// The built station killed outright: started in a folder as a child process, then
// killed after a while, or at the instant the nth temporary file of a rewrite
// appears in its folder.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quarne::testing {

// The built quarne with `args`, working in `folder`, its output thrown away.
pid_t StartQuarneChild(const std::filesystem::path& folder, const std::vector<std::string>& args);
// The status the child ended with.
int WaitForChild(pid_t child);
bool KilledOutright(int status);

// Kills the child `start` starts when the `nth` ".tmp" file appears in `folder`;
// true when the kill ended it, false when it ended before that rewrite.
bool KillAtRewrite(const std::filesystem::path& folder, int nth, const std::function<pid_t()>& start);
// Kills the child `start` starts after `delay`; true when the kill ended it.
bool KillAfter(std::chrono::microseconds delay, const std::function<pid_t()>& start);

}  // namespace quarne::testing
