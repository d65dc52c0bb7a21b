#pragma once
// The simulated box's ground truth: the `sim-echo PEAK SECONDS` lines of a trace.

#include <filesystem>
#include <vector>

namespace quarne::testing {

struct TracedEcho {
  double at_s, peak, seconds;
};
std::vector<TracedEcho> TracedEchoes(const std::filesystem::path& trace);

}  // namespace quarne::testing
