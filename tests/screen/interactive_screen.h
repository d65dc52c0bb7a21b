#pragma once
// In-process runs of the interactive screens: a fresh machine with the main screen
// built and the pointer hidden as at start-up, a scripted operator, the platform
// trace of the run and screen shots taken while a screen waits.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "control/station_scenario.h"
#include "machine/graphics.h"
#include "machine/trace.h"
#include "screen/main_screen.h"
#include "screen/pointer_input.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne::testing {

class InteractiveScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    state = StationState{};
    FreshHeadlessMachine();
    FillScreenBlue();
    BuildMainScreen();
    HidePointer();
    trace_path_ = (folder_ / "trace.txt").string();
    OpenTrace(trace_path_.c_str());
  }
  void TearDown() override { CloseTrace(); }

  // The events traced since SetUp, without their times.
  std::vector<std::string> Trace() const {
    std::vector<std::string> events;
    std::istringstream lines(ReadFile(trace_path_));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t space = line.find(' ');
      events.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return events;
  }
  int Count(const std::string& event) const {
    const auto events = Trace();
    return static_cast<int>(std::count(events.begin(), events.end(), event));
  }
  // Position of `event` in the trace at or after `from`, or -1.
  int Position(const std::string& event, int from = 0) const {
    const auto events = Trace();
    if (from >= static_cast<int>(events.size())) return -1;
    const auto found = std::find(events.begin() + from, events.end(), event);
    return found == events.end() ? -1 : static_cast<int>(found - events.begin());
  }
  Shot ShotNamed(const std::string& name) const { return Shot(folder_ / name); }

  TempFolder folder_{true};
  std::string trace_path_;
  StationState state;
};

}  // namespace quarne::testing
