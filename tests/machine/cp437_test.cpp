/*
 * Checks the conversion between UTF-8 and code page 437, for whole strings, for single code points
 * and for stepping through a text. Encoding accepts a control character as well as the picture
 * that shares its code, while decoding a string keeps control codes as they are. Input that is not
 * valid UTF-8 is taken as code page 437 already.
 */
#include "machine/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace quarne {
namespace {

struct Character {
  const char* utf8;
  std::uint8_t code;
};

// The characters the screens and files use, and a few of each kind of code.
// clang-format off
constexpr Character Characters[] = {
    {"A", 0x41}, {"~", 0x7E}, {"⌂", 0x7F}, {"☺", 0x01}, {"♪", 0x0D}, {"►", 0x10},
    {"◄", 0x11}, {"▲", 0x1E}, {"▼", 0x1F}, {"Ç", 0x80}, {"ü", 0x81}, {"é", 0x82},
    {"â", 0x83}, {"à", 0x85}, {"ç", 0x87}, {"ê", 0x88}, {"ë", 0x89}, {"è", 0x8A},
    {"ï", 0x8B}, {"î", 0x8C}, {"É", 0x90}, {"ô", 0x93}, {"û", 0x96}, {"ù", 0x97},
    {"¢", 0x9B}, {"£", 0x9C}, {"¥", 0x9D}, {"₧", 0x9E}, {"ƒ", 0x9F}, {"á", 0xA0},
    {"ñ", 0xA4}, {"⌐", 0xA9}, {"½", 0xAB}, {"«", 0xAE}, {"»", 0xAF}, {"░", 0xB0},
    {"│", 0xB3}, {"╡", 0xB5}, {"╗", 0xBB}, {"┐", 0xBF}, {"└", 0xC0}, {"─", 0xC4},
    {"╔", 0xC9}, {"═", 0xCD}, {"╬", 0xCE}, {"╪", 0xD8}, {"┘", 0xD9}, {"┌", 0xDA},
    {"█", 0xDB}, {"▀", 0xDF}, {"α", 0xE0}, {"ß", 0xE1}, {"Γ", 0xE2}, {"π", 0xE3},
    {"µ", 0xE6}, {"Ω", 0xEA}, {"∞", 0xEC}, {"∩", 0xEF}, {"≡", 0xF0}, {"±", 0xF1},
    {"≥", 0xF2}, {"÷", 0xF6}, {"°", 0xF8}, {"·", 0xFA}, {"√", 0xFB}, {"²", 0xFD},
    {"■", 0xFE}, {"\u00A0", 0xFF},
};
// clang-format on

TEST(Cp437Test, EachCharacterHasItsCode) {
  for (const Character& c : Characters) {
    EXPECT_EQ(Utf8ToCp437(c.utf8), std::string(1, static_cast<char>(c.code))) << c.utf8;
    // Codes below 0x20 and 0x7F do not make the round trip: the smiley encodes to 0x01, but 0x01
    // decodes to the control byte.
    EXPECT_EQ(Cp437ToUtf8(std::string(1, static_cast<char>(c.code))),
              c.code < 0x20 || c.code == 0x7F ? std::string(1, static_cast<char>(c.code))
                                              : std::string(c.utf8))
        << c.utf8;
  }
}

TEST(Cp437Test, TheTableIsOneToOneOverAllCodes) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t code_point = CodePointFromCp437(static_cast<std::uint8_t>(code));
    // insert reports false for a repeated code point, so two codes sharing one character fail
    // here, and the reverse lookup must then return the same code.
    EXPECT_TRUE(seen.insert(code_point).second) << "code " << code;
    EXPECT_EQ(Cp437FromCodePoint(code_point), code) << "code " << code;
  }
}

TEST(Cp437Test, ControlCharactersKeepTheirCodesBothWays) {
  EXPECT_EQ(Utf8ToCp437("a\tb\r\n"), "a\tb\r\n");
  EXPECT_EQ(Cp437ToUtf8("a\tb\r\n"), "a\tb\r\n");
  // The code point functions differ from the string ones: 0x10 yields its picture, and both U+25BA
  // and U+0010 lead back to 0x10.
  EXPECT_EQ(CodePointFromCp437(0x10), U'\u25BA');
  EXPECT_EQ(Cp437FromCodePoint(0x10), 0x10);
}

TEST(Cp437Test, FrenchTextsBecomeCodePage437) {
  // The literal is split because a hex escape takes every hex digit that follows; the c of "chos"
  // would otherwise join 0x90.
  EXPECT_EQ(Utf8ToCp437("Échos détectés à l'heure"),
            "\x90"
            "chos d\x82tect\x82s \x85 l'heure");
  EXPECT_EQ(Cp437ToUtf8("Fen\x88tre ferm\x82"
                        "e"),
            "Fenêtre fermée");
}

TEST(Cp437Test, CharactersWithoutACodeBecomeQuestionMarks) {
  // The euro sign takes three bytes in UTF-8 but yields one question mark.
  EXPECT_EQ(Utf8ToCp437("a€b"), "a?b");
  EXPECT_EQ(Utf8ToCp437("😀"), "?");
  EXPECT_EQ(Cp437FromCodePoint(U'\u20AC'), -1);
}

TEST(Cp437Test, BytesThatAreNotUtf8PassThroughUnchanged) {
  const struct {
    std::string in;
    std::string out;
  } cases[] = {
      {"\x82t\x82", "\x82t\x82"},        // code page 437 text as read from a file
      {"\xC9\xCD\xCD", "\xC9\xCD\xCD"},  // box lines: lead bytes without followers
      {"\xC3", "\xC3"},                  // truncated sequence at the end
      {"\xE2\x96", "\xE2\x96"},          // truncated three-byte sequence
      {"\xC0\x80", "\xC0\x80"},          // overlong NUL
      {"\xED\xA0\x80", "\xED\xA0\x80"},  // a surrogate
      {"\xFF", "\xFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToCp437(c.in), c.out);
}

TEST(Cp437Test, NextCp437MovesPastOneCharacter) {
  const std::string_view text = "a►é\x82";
  std::size_t pos = 0;
  EXPECT_EQ(NextCp437(text, pos), 'a');
  EXPECT_EQ(pos, 1u);
  EXPECT_EQ(NextCp437(text, pos), 0x10);
  EXPECT_EQ(pos, 4u);
  // The two-byte letter and the lone byte after it give the same code; only the distance moved
  // tells them apart, 2 and then 1.
  EXPECT_EQ(NextCp437(text, pos), 0x82);
  EXPECT_EQ(pos, 6u);
  EXPECT_EQ(NextCp437(text, pos), 0x82);
  EXPECT_EQ(pos, 7u);
}

}  // namespace
}  // namespace quarne
