#pragma once
// Code page 437, the character set of the station's screen texts and files.

#include <cstdint>
#include <string>
#include <string_view>

namespace quarne {

// The code page 437 code of a Unicode code point, or -1 when it has none. Control
// characters (U+0000-U+001F, U+007F) keep their own codes, and so do the symbols
// those codes show (U+25BA is 0x10 as well).
int Cp437FromCodePoint(char32_t code_point);
// The Unicode code point shown for a code page 437 code: 0x10 is U+25BA, 0x1E U+25B2.
char32_t CodePointFromCp437(std::uint8_t code);

// Decodes one character of `utf8` at `pos` into its code page 437 code and moves
// `pos` past it. A byte that is not part of valid UTF-8, or a character that has no
// code, yields the byte itself (or '?'), so text from files passes through unchanged.
std::uint8_t NextCp437(std::string_view utf8, std::size_t& pos);
std::string Utf8ToCp437(std::string_view utf8);
// Codes 0x00-0x1F and 0x7F stay control characters, so CR LF and tabs survive.
std::string Cp437ToUtf8(std::string_view cp437);

}  // namespace quarne
