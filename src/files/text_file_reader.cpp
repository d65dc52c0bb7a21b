#include "files/text_file_reader.h"

#include <cerrno>
#include <charconv>
#include <cstdio>

#include "files/clock_change.h"
#include "files/file_errors.h"
#include "machine/input_file.h"
#include "machine/runtime_error.h"
#include "station/day_texts.h"
#include "station/run_settings.h"

namespace quarne {

namespace {

constexpr std::size_t ReadChunk = 4096;

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || IsLineEnd(c); }
bool EndsToken(char c) {
  const auto code = static_cast<unsigned char>(c);
  return code <= 0x20 || code == 0x7F;
}

void SkipRestOfLine(TextReader& reader) {
  while (reader.position < reader.bytes.size() && reader.bytes[reader.position] != '\n') ++reader.position;
  if (reader.position < reader.bytes.size()) ++reader.position;
}

// The next token of a number field; empty when the file ends first.
std::string_view NextToken(TextReader& reader) {
  while (reader.position < reader.bytes.size() && IsBlankOrLineEnd(reader.bytes[reader.position])) {
    ++reader.position;
  }
  const std::size_t start = reader.position;
  while (reader.position < reader.bytes.size() && !EndsToken(reader.bytes[reader.position])) {
    ++reader.position;
  }
  return reader.bytes.substr(start, reader.position - start);
}

std::size_t DigitsAt(std::string_view text, std::size_t pos) {
  std::size_t n = 0;
  while (pos + n < text.size() && text[pos + n] >= '0' && text[pos + n] <= '9') ++n;
  return n;
}

std::size_t SignAt(std::string_view text, std::size_t pos) {
  return pos < text.size() && (text[pos] == '+' || text[pos] == '-') ? 1 : 0;
}

// digits [ "." digits ] [ ("e" | "E") [sign] digits ], after an optional sign.
bool IsDecimalNumber(std::string_view token) {
  std::size_t pos = SignAt(token, 0);
  const std::size_t whole = DigitsAt(token, pos);
  if (whole == 0) return false;
  pos += whole;
  if (pos < token.size() && token[pos] == '.') {
    const std::size_t fraction = DigitsAt(token, pos + 1);
    if (fraction == 0) return false;
    pos += 1 + fraction;
  }
  if (pos < token.size() && (token[pos] == 'e' || token[pos] == 'E')) {
    pos += 1 + SignAt(token, pos + 1);
    const std::size_t exponent = DigitsAt(token, pos);
    if (exponent == 0) return false;
    pos += exponent;
  }
  return pos == token.size();
}

[[noreturn]] void NotANumber(const TextReader& reader) {
  RunTimeError(InvalidNumericFormat, reader.file_name);
}

// QNC.CFG, "sauve" and "horloge" hold a few short lines; the day files and the echo
// logs grow with a day's counts and echoes, never near the larger figure.
std::size_t MostBytesOf(std::string_view name) {
  if (name == ConfigFileName || name == LastDayFileName || name == ClockFileName) return 64 * 1024;
  return std::size_t{64} * 1024 * 1024;
}

[[noreturn]] void NotReadable(std::string_view name, const std::string& problem) {
  RunTimeError(DiskReadError, name, std::string(name) + ": " + problem);
}

std::optional<std::string> Load(std::string_view name, bool stop_when_it_does_not_open) {
  const std::string path(name);
  std::string problem;
  const OwnedFile file = OpenRegularFile(path, problem);
  if (!file) {
    // A FIFO, a folder or a device stops the start as an unreadable file does.
    if (errno == 0) NotReadable(name, problem);
    if (stop_when_it_does_not_open) FileReadFailed(name);
    return std::nullopt;
  }
  const std::size_t most = MostBytesOf(name);
  std::string bytes;
  char chunk[ReadChunk];
  for (;;) {
    const std::size_t got = std::fread(chunk, 1, sizeof chunk, file.get());
    if (got == 0) break;
    if (got > most - bytes.size()) {
      NotReadable(name, "it holds more than " + std::to_string(most) + " bytes, more than the station writes there");
    }
    bytes.append(chunk, got);
  }
  if (std::ferror(file.get()) != 0) FileReadFailed(name);
  return bytes;
}

}  // namespace

std::string LoadFile(std::string_view name) { return *Load(name, true); }

std::optional<std::string> LoadFileIfItOpens(std::string_view name) { return Load(name, false); }

bool AtEndOfFile(const TextReader& reader) { return reader.position >= reader.bytes.size(); }

ShortText ReadTextField(TextReader& reader) {
  const std::size_t start = reader.position;
  std::size_t end = start;
  while (end < reader.bytes.size() && !IsLineEnd(reader.bytes[end])) ++end;
  const ShortText text(reader.bytes.substr(start, end - start));  // keeps the first 255
  reader.position = end;
  SkipRestOfLine(reader);
  return text;
}

std::int16_t ReadIntegerField(TextReader& reader) {
  const std::string_view token = NextToken(reader);
  if (token.empty()) return 0;
  // from_chars takes no "+"; the sign is checked here and the digits converted.
  const std::size_t sign = token[0] == '+' ? 1 : 0;
  const std::string_view digits = token.substr(sign);
  if (digits.empty() || digits[0] == '+' || (sign == 1 && digits[0] == '-')) NotANumber(reader);
  std::int16_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) NotANumber(reader);
  SkipRestOfLine(reader);
  return value;
}

double ReadDecimalField(TextReader& reader) {
  const std::string_view token = NextToken(reader);
  if (token.empty()) return 0.0;
  if (!IsDecimalNumber(token)) NotANumber(reader);
  const std::size_t sign = token[0] == '+' ? 1 : 0;
  double value = 0.0;
  const auto result = std::from_chars(token.data() + sign, token.data() + token.size(), value);
  if (result.ec != std::errc{}) NotANumber(reader);
  SkipRestOfLine(reader);
  return value;
}

}  // namespace quarne
