#pragma once
// The DOS key codes, one table for the window backend and the headless script's
// key names: plain characters give their code page 437 code, extended keys 0 then
// their scan code.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quarne {

struct NamedKey {
  std::string_view name;  // "Esc", "F1", "Alt+Q", "Ctrl+P", "Alt+1", "Ctrl+-", ...
  std::uint8_t first;     // the code, or 0 for an extended key
  std::uint8_t scan;      // the scan code after the 0; unused when first != 0
  bool extended;
};

// Every named key; single printable characters are not listed.
const std::vector<NamedKey>& NamedKeys();

// The codes ReadKey gives for a script key name: a single printable character
// (its code page 437 code, UTF-8 accepted), or a name of the table.
std::optional<std::vector<std::uint8_t>> KeyCodesForName(std::string_view name);

// Alt+letter scan codes (A..Z), 0 for a non-letter.
std::uint8_t AltLetterScanCode(char letter);

}  // namespace quarne
