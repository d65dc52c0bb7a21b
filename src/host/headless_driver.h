#pragma once
// The headless driver: the screen in memory, time virtual, input from a script.
//
// Script: one event per line, "T command args...", T the virtual seconds since
// start (up to six decimals); a word that begins with '#' starts a comment.
// Events fire in file order at the first keyboard, pointer or Delay call at or
// after T.
//   key NAME...   code N...   move X Y   press X Y   release   buttons MASK
//   click X Y     shot FILE   close

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/backend.h"

namespace quarne {

struct ScriptEvent {
  std::uint64_t at_us = 0;
  std::string command;
  std::vector<std::string> args;
  int line = 0;
};

// Parses a script; on a bad line, sets `error` to a message naming the line.
std::optional<std::vector<ScriptEvent>> ParseScript(const std::string& text, std::string& error);

struct HeadlessOptions {
  std::vector<ScriptEvent> script;
  std::time_t start_local = 0;  // the wall clock at virtual 0 (--start gives it as local time)
};

// Every key or pointer call costs this much virtual time, so waiting loops go on.
constexpr std::uint32_t HeadlessServiceCallCostUs = 50;

std::unique_ptr<PlatformBackend> MakeHeadlessBackend(HeadlessOptions options);

// For in-process drivers such as tests: adds parsed events after those still pending
// in the installed headless driver (times count from its start, as in a script file).
// False when the installed backend is not the headless driver.
bool AppendHeadlessEvents(const std::vector<ScriptEvent>& events);

}  // namespace quarne
