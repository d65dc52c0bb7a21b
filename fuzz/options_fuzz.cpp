// The command-line parser on any arguments (the input split at NUL bytes): it
// accepts or refuses with a message, and what it accepts holds together.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/program_options.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> args{"quarne"};
  std::string current;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.push_back(current);
      current.clear();
    } else {
      current += static_cast<char>(data[i]);
    }
  }
  if (size > 0) args.push_back(current);
  if (args.size() > 64) return 0;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);

  std::string error;
  const auto options = quarne::ParseProgramOptions(static_cast<int>(args.size()), argv.data(), error);
  if (!options) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (options->scale != 0 && (options->scale < 1 || options->scale > 16)) std::abort();
  if (!options->headless && (!options->script_path.empty() || options->start_time)) std::abort();
  return 0;
}
