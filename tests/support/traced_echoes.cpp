#include "support/traced_echoes.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "support/test_support.h"

namespace quarne::testing {

std::vector<TracedEcho> TracedEchoes(const std::filesystem::path& trace) {
  std::vector<TracedEcho> echoes;
  std::istringstream lines(ReadFile(trace));
  std::string line;
  while (std::getline(lines, line)) {
    TracedEcho echo{};
    if (std::sscanf(line.c_str(), "%lf sim-echo %lf %lf", &echo.at_s, &echo.peak, &echo.seconds) == 3)
      echoes.push_back(echo);
  }
  return echoes;
}

}  // namespace quarne::testing
