// Build-time tool: writes the 8 x 8 code page 437 font as C++ from two Debian console
// fonts. Usage: psf_to_cp437 CP850_FONT UNICODE_FONT OUTPUT_CPP
//
// CP850_FONT (cp850-8x8.psf.gz) holds the classic PC glyphs in code page 850 order;
// it gives every code where 437 and 850 show the same character.
//
// The codes where they differ come from cp865-8x8.psf.gz, found beside CP850_FONT:
// code page 865 agrees with 437 at every code but 0x9B, 0x9D and 0xAF, and its glyphs
// match the code page 850 font's. UNICODE_FONT (Uni2-VGA8.psf.gz) is only looked up,
// through its Unicode table, for the two that remain (0x9B and 0x9D): its own glyphs
// for these codes draw the double and mixed box lines as single ones, lack five
// characters and draw several Greek letters as other shapes.

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/cp437.h"

namespace {

using Glyph = std::array<std::uint8_t, 8>;

struct PsfFont {
  int width = 0;
  int height = 0;
  std::vector<Glyph> glyphs;
  std::map<char32_t, int> glyph_of_code_point;  // empty when the font has no Unicode table
};

std::optional<std::vector<std::uint8_t>> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  std::vector<std::uint8_t> bytes;
  std::array<std::uint8_t, 65536> chunk;
  int got = 0;
  while ((got = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
  }
  gzclose(file);
  if (got < 0) return std::nullopt;
  return bytes;
}

std::uint32_t ReadLe32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | static_cast<std::uint32_t>(bytes[at + 1]) << 8 |
         static_cast<std::uint32_t>(bytes[at + 2]) << 16 |
         static_cast<std::uint32_t>(bytes[at + 3]) << 24;
}

bool ReadGlyphs(const std::vector<std::uint8_t>& bytes, std::size_t at, std::size_t count,
                std::size_t glyph_bytes, PsfFont& font) {
  if (font.width != 8 || font.height != 8 || glyph_bytes != 8) return false;
  if (at + count * glyph_bytes > bytes.size()) return false;
  for (std::size_t g = 0; g < count; ++g) {
    Glyph glyph{};
    for (std::size_t row = 0; row < 8; ++row) glyph[row] = bytes[at + g * glyph_bytes + row];
    font.glyphs.push_back(glyph);
  }
  return true;
}

// PSF1 table: per glyph, 16-bit code points up to 0xFFFF; 0xFFFE starts sequences.
void ReadPsf1Table(const std::vector<std::uint8_t>& bytes, std::size_t at, PsfFont& font) {
  int glyph = 0;
  bool in_sequence = false;
  for (; at + 1 < bytes.size() && glyph < static_cast<int>(font.glyphs.size()); at += 2) {
    const unsigned value = bytes[at] | bytes[at + 1] << 8;
    if (value == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (value == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      font.glyph_of_code_point.emplace(static_cast<char32_t>(value), glyph);
    }
  }
}

// PSF2 table: per glyph, UTF-8 characters up to 0xFF; 0xFE starts sequences.
void ReadPsf2Table(const std::vector<std::uint8_t>& bytes, std::size_t at, PsfFont& font) {
  int glyph = 0;
  bool in_sequence = false;
  while (at < bytes.size() && glyph < static_cast<int>(font.glyphs.size())) {
    const std::uint8_t lead = bytes[at];
    if (lead == 0xFF) {
      ++glyph, ++at, in_sequence = false;
      continue;
    }
    if (lead == 0xFE) {
      ++at, in_sequence = true;
      continue;
    }
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code_point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length && at + i < bytes.size(); ++i) {
      code_point = code_point << 6 | (bytes[at + i] & 0x3F);
    }
    if (!in_sequence) font.glyph_of_code_point.emplace(code_point, glyph);
    at += length;
  }
}

std::optional<PsfFont> ReadPsf(const std::string& path) {
  const auto bytes = ReadGzip(path);
  if (!bytes) {
    std::fprintf(stderr, "psf_to_cp437: cannot read %s\n", path.c_str());
    return std::nullopt;
  }
  PsfFont font;
  const auto& b = *bytes;
  bool read = false;
  if (b.size() >= 4 && b[0] == 0x36 && b[1] == 0x04) {
    const std::uint8_t mode = b[2];
    font.width = 8;
    font.height = b[3];
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    read = ReadGlyphs(b, 4, count, b[3], font);
    if (read && (mode & 0x06)) ReadPsf1Table(b, 4 + count * b[3], font);
  } else if (b.size() >= 32 && ReadLe32(b, 0) == 0x864AB572) {
    const std::uint32_t header_bytes = ReadLe32(b, 8);
    const std::uint32_t flags = ReadLe32(b, 12);
    const std::uint32_t count = ReadLe32(b, 16);
    const std::uint32_t glyph_bytes = ReadLe32(b, 20);
    font.height = static_cast<int>(ReadLe32(b, 24));
    font.width = static_cast<int>(ReadLe32(b, 28));
    read = ReadGlyphs(b, header_bytes, count, glyph_bytes, font);
    if (read && (flags & 0x01)) ReadPsf2Table(b, header_bytes + count * glyph_bytes, font);
  } else {
    std::fprintf(stderr, "psf_to_cp437: %s is not a PSF font\n", path.c_str());
    return std::nullopt;
  }
  if (!read) {
    std::fprintf(stderr, "psf_to_cp437: %s is %d x %d or truncated; an 8 x 8 font is needed\n",
                 path.c_str(), font.width, font.height);
    return std::nullopt;
  }
  return font;
}

// The codes where code page 437 shows another character than code page 850.
bool DiffersFrom850(int code) {
  return (code >= 0x9B && code <= 0x9E) || code == 0xA9 || (code >= 0xB5 && code <= 0xDE) ||
         (code >= 0xE0 && code <= 0xFE);
}

// Code page 865 shows the same character as 437 everywhere else.
bool AgreesWith865(int code) { return code != 0x9B && code != 0x9D && code != 0xAF; }

std::optional<int> GlyphFor(const PsfFont& font, char32_t code_point) {
  const auto found = font.glyph_of_code_point.find(code_point);
  if (found == font.glyph_of_code_point.end()) return std::nullopt;
  return found->second;
}

// A font with its own Unicode table is looked up by character, otherwise by position.
std::optional<Glyph> GlyphAt(const PsfFont& font, int code, char32_t code_point) {
  const auto index =
      font.glyph_of_code_point.empty() ? std::optional<int>(code) : GlyphFor(font, code_point);
  if (!index || *index >= static_cast<int>(font.glyphs.size())) return std::nullopt;
  return font.glyphs[static_cast<std::size_t>(*index)];
}

struct SourceFonts {
  const PsfFont& cp850;
  const PsfFont& cp865;
  const PsfFont& unicode;
};

std::optional<Glyph> GlyphOf437(const SourceFonts& fonts, int code) {
  const char32_t code_point = quarne::CodePointFromCp437(static_cast<std::uint8_t>(code));
  if (!DiffersFrom850(code)) return GlyphAt(fonts.cp850, code, code_point);
  if (AgreesWith865(code)) return GlyphAt(fonts.cp865, code, code_point);
  const auto index = GlyphFor(fonts.unicode, code_point);
  if (!index) return std::nullopt;
  return fonts.unicode.glyphs[static_cast<std::size_t>(*index)];
}

bool BuildFont(const SourceFonts& fonts, std::array<Glyph, 256>& out) {
  bool complete = true;
  for (int code = 0; code < 256; ++code) {
    const auto glyph = GlyphOf437(fonts, code);
    if (!glyph) {
      std::fprintf(
          stderr, "psf_to_cp437: no glyph for code 0x%02X (U+%04X)\n", static_cast<unsigned>(code),
          static_cast<unsigned>(quarne::CodePointFromCp437(static_cast<std::uint8_t>(code))));
      complete = false;
      continue;
    }
    out[static_cast<std::size_t>(code)] = *glyph;
  }
  return complete;
}

bool WriteSource(const std::string& path, const std::array<Glyph, 256>& font) {
  std::ofstream out(path, std::ios::binary);
  out << "// Generated at build time by psf_to_cp437 from the console fonts; not edited.\n"
         "#include \"machine/font8x8.h\"\n\n"
         "namespace quarne {\n"
         "const std::array<std::array<std::uint8_t, 8>, 256> Font8x8{{\n";
  for (int code = 0; code < 256; ++code) {
    char line[96];
    const Glyph& g = font[static_cast<std::size_t>(code)];
    std::snprintf(
        line, sizeof line,
        "    {{0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X, 0x%02X}},  // 0x%02X\n",
        g[0], g[1], g[2], g[3], g[4], g[5], g[6], g[7], static_cast<unsigned>(code));
    out << line;
  }
  out << "}};\n}  // namespace quarne\n";
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: psf_to_cp437 CP850_FONT UNICODE_FONT OUTPUT_CPP\n");
    return 2;
  }
  const std::string cp850_path = argv[1];
  const auto folder_end = cp850_path.find_last_of('/');
  const std::string cp865_path =
      (folder_end == std::string::npos ? std::string() : cp850_path.substr(0, folder_end + 1)) +
      "cp865-8x8.psf.gz";
  const auto cp850 = ReadPsf(cp850_path);
  const auto unicode = ReadPsf(argv[2]);
  const auto cp865 = ReadPsf(cp865_path);
  if (!cp850 || !unicode || !cp865) return 1;
  if (unicode->glyph_of_code_point.empty()) {
    std::fprintf(stderr, "psf_to_cp437: %s has no Unicode table\n", argv[2]);
    return 1;
  }
  std::array<Glyph, 256> font{};
  if (!BuildFont(SourceFonts{*cp850, *cp865, *unicode}, font)) return 1;
  if (!WriteSource(argv[3], font)) {
    std::fprintf(stderr, "psf_to_cp437: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
