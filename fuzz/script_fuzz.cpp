// The headless script parser on any text: an accepted script is in line order and
// every event becomes one the headless driver can fire.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/headless_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string error;
  auto script = quarne::ParseScript(text, error);
  if (!script) {
    if (error.rfind("line ", 0) != 0) std::abort();  // a refusal names its line
    return 0;
  }
  int line = 0;
  for (const quarne::ScriptEvent& event : *script) {
    if (event.line <= line || event.command.empty()) std::abort();
    line = event.line;
  }
  quarne::HeadlessOptions options;
  options.script = std::move(*script);
  auto backend = quarne::MakeHeadlessBackend(std::move(options));
  return 0;
}
