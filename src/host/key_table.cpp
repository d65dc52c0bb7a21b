/*
 * Turns a key name into the one or two codes that a key press delivers. KeyCodesForName first
 * tries the name as a single UTF-8 character with a place in code page 437, then searches the
 * named keys without regard to case. That table is built once, on first use, from the fixed keys,
 * the Alt and Ctrl letters and the top row. Its entries only view their names, so the generated
 * strings must live as long as the table does.
 */
#include "host/key_table.h"

#include <array>
#include <string>

#include "machine/cp437.h"

namespace quarne {

namespace {

struct LetterScan {
  char letter;
  std::uint8_t scan;
};
// The scan codes of the letter keys, in keyboard rows.
constexpr std::array<LetterScan, 26> LetterScanCodes = {{
    {'Q', 16}, {'W', 17}, {'E', 18}, {'R', 19}, {'T', 20}, {'Y', 21}, {'U', 22}, {'I', 23}, {'O', 24},
    {'P', 25}, {'A', 30}, {'S', 31}, {'D', 32}, {'F', 33}, {'G', 34}, {'H', 35}, {'J', 36}, {'K', 37},
    {'L', 38}, {'Z', 44}, {'X', 45}, {'C', 46}, {'V', 47}, {'B', 48}, {'N', 49}, {'M', 50},
}};

// Plain and Extended keep the two forms consistent: a plain key has its code and scan 0, an
// extended one has code 0, its scan code and the flag that lookups test.
constexpr NamedKey Plain(std::string_view name, std::uint8_t code) { return {name, code, 0, false}; }
constexpr NamedKey Extended(std::string_view name, std::uint8_t scan) { return {name, 0, scan, true}; }

constexpr std::array<NamedKey, 25> FixedKeys = {{
    Plain("Enter", 13), Plain("Esc", 27), Plain("Backspace", 8), Plain("Tab", 9), Plain("Space", 32),
    Extended("F1", 59), Extended("F2", 60), Extended("F3", 61), Extended("F4", 62),
    Extended("F5", 63), Extended("F6", 64), Extended("F7", 65), Extended("F8", 66),
    Extended("F9", 67), Extended("F10", 68),
    Extended("Home", 71), Extended("Up", 72), Extended("PgUp", 73), Extended("Left", 75),
    Extended("Right", 77), Extended("End", 79), Extended("Down", 80), Extended("PgDn", 81),
    Extended("Ins", 82), Extended("Del", 83),
}};

// The top row with Alt gives 0 and 120..131; with Ctrl only 2 (NUL), 6 (RS) and - (US)
// give a code, and Alt or Ctrl with . gives none.
constexpr std::array<NamedKey, 15> TopRowKeys = {{
    Extended("Alt+1", 120), Extended("Alt+2", 121), Extended("Alt+3", 122), Extended("Alt+4", 123),
    Extended("Alt+5", 124), Extended("Alt+6", 125), Extended("Alt+7", 126), Extended("Alt+8", 127),
    Extended("Alt+9", 128), Extended("Alt+0", 129), Extended("Alt+-", 130), Extended("Alt+=", 131),
    Extended("Ctrl+2", 3), Plain("Ctrl+6", 30), Plain("Ctrl+-", 31),
}};

// "Alt+A".."Alt+Z" and "Ctrl+A".."Ctrl+Z", kept alive for the table's views.
struct ModifierNames {
  std::array<std::string, 26> alt, ctrl;
  ModifierNames() {
    for (int i = 0; i < 26; ++i) {
      const char letter = static_cast<char>('A' + i);
      alt[static_cast<std::size_t>(i)] = std::string("Alt+") + letter;
      ctrl[static_cast<std::size_t>(i)] = std::string("Ctrl+") + letter;
    }
  }
};

std::vector<NamedKey> BuildNamedKeys() {
  // Static because the table views these strings; with a local object the views would dangle after
  // the return.
  static const ModifierNames names;
  std::vector<NamedKey> keys(FixedKeys.begin(), FixedKeys.end());
  for (int i = 0; i < 26; ++i) {
    const char letter = static_cast<char>('A' + i);
    // "Alt+Q" becomes an extended key with scan code 16, taken from the letter's place on the
    // keyboard, not in the alphabet.
    keys.push_back(Extended(names.alt[static_cast<std::size_t>(i)], AltLetterScanCode(letter)));
  }
  // Ctrl with a letter gives its place in the alphabet, 1 to 26, so "Ctrl+C" is 3 and "Ctrl+H" is
  // 8, the same code as Backspace.
  for (int i = 0; i < 26; ++i)
    keys.push_back(Plain(names.ctrl[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i + 1)));
  keys.insert(keys.end(), TopRowKeys.begin(), TopRowKeys.end());
  return keys;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Folds A to Z only, so the result does not depend on the locale.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The one code point that `text` holds in UTF-8, or -1.
long SingleCodePoint(std::string_view text) {
  if (text.empty()) return -1;
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  long code_point = 0;
  // The top bits of the first byte tell the length of the sequence, and its remaining bits begin
  // the code point.
  if (lead < 0x80) {
    length = 1, code_point = lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code_point = lead & 0x07;
  } else {
    return -1;
  }
  // Longer names such as "Enter" leave here: the first byte announces one byte but five are
  // present.
  if (text.size() != length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[i]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 = 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Indexed by length, the smallest value that needs so many bytes. C1 81 would decode to 0x41,
  // below 0x80, and is refused as an overlong form.
  constexpr std::array<long, 5> smallest_of_length = {0, 0, 0x80, 0x800, 0x10000};
  if (code_point < smallest_of_length[length] || code_point > 0x10FFFF) return -1;
  // Surrogates belong to UTF-16 and are not characters.
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return -1;
  return code_point;
}

std::optional<std::uint8_t> PrintableCharacterCode(std::string_view name) {
  const long code_point = SingleCodePoint(name);
  // The -1 of a failed decoding is below 0x20 too, so it leaves by the same test as control
  // characters.
  if (code_point < 0x20 || code_point == 0x7F || (code_point >= 0x80 && code_point < 0xA0))
    return std::nullopt;
  const int code = Cp437FromCodePoint(static_cast<char32_t>(code_point));
  if (code <= 0) return std::nullopt;
  return static_cast<std::uint8_t>(code);
}

}  // namespace

const std::vector<NamedKey>& NamedKeys() {
  static const std::vector<NamedKey> keys = BuildNamedKeys();
  return keys;
}

std::optional<std::vector<std::uint8_t>> KeyCodesForName(std::string_view name) {
  // Single characters come first and keep their case, so "a" gives 97 and "A" gives 65, while
  // "alt+q" and "Alt+Q" are the same key.
  if (const auto code = PrintableCharacterCode(name)) return std::vector<std::uint8_t>{*code};
  for (const NamedKey& key : NamedKeys()) {
    if (!SameNameIgnoringCase(key.name, name)) continue;
    if (key.extended) return std::vector<std::uint8_t>{0, key.scan};
    return std::vector<std::uint8_t>{key.first};
  }
  return std::nullopt;
}

std::uint8_t AltLetterScanCode(char letter) {
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  for (const LetterScan& entry : LetterScanCodes)
    if (entry.letter == letter) return entry.scan;
  return 0;
}

}  // namespace quarne
