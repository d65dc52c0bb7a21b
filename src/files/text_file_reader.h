#pragma once
// Reading the station's text files by the classic text-file rules: a text field runs
// to the line end (at most 255 characters, the rest of the line skipped); a number
// field skips blanks, tabs and line ends, takes one token and skips the rest of its
// line; past the end of the file texts read empty and numbers 0. A line may end with
// CR LF or with LF alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "station/short_text.h"

namespace quarne {

// The whole file, read at once and closed again; a failure stops the program.
std::string LoadFile(std::string_view name);
// The same, except that a file that cannot be opened gives nothing instead.
std::optional<std::string> LoadFileIfItOpens(std::string_view name);

struct TextReader {
  std::string_view bytes;
  std::string_view file_name;  // named by the error of a number that does not convert
  std::size_t position = 0;
};

bool AtEndOfFile(const TextReader& reader);
ShortText ReadTextField(TextReader& reader);
// An optionally signed 16-bit integer; any other token is run-time error 106.
std::int16_t ReadIntegerField(TextReader& reader);
// An optionally signed decimal number with optional fraction and exponent; any
// other token is run-time error 106.
double ReadDecimalField(TextReader& reader);

}  // namespace quarne
