#pragma once
// A JSON text read by a real parser (Python's json module, NaN and Infinity refused):
// each top-level member as json.dumps writes it back, such as "[1, null, 3]".

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace quarne::testing {

// Empty when the text is not one valid JSON object.
inline std::map<std::string, std::string> JsonMembers(const std::string& json) {
  static std::atomic<unsigned> calls{0};
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("quarne-json-" + std::to_string(getpid()) + "-" + std::to_string(++calls) + ".json");
  std::ofstream(file, std::ios::binary) << json;
  const std::string command =
      "/usr/bin/python3 -c 'import json, sys\n"
      "def refuse(c): raise ValueError(c)\n"
      "d = json.load(open(sys.argv[1], encoding=\"utf-8\"), parse_constant=refuse)\n"
      "assert isinstance(d, dict)\n"
      "for k, v in d.items(): print(k + \"\\t\" + json.dumps(v))' " +
      file.string() + " 2>/dev/null";
  std::map<std::string, std::string> members;
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return members;
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
  const bool parsed = pclose(pipe) == 0;
  std::filesystem::remove(file);
  if (!parsed) return {};
  for (std::size_t start = 0; start < output.size();) {
    const std::size_t end = output.find('\n', start);
    const std::string line = output.substr(start, end - start);
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos) members[line.substr(0, tab)] = line.substr(tab + 1);
    start = end == std::string::npos ? output.size() : end + 1;
  }
  return members;
}

}  // namespace quarne::testing
