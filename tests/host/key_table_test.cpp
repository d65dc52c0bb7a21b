/*
 * Checks the table that turns key names into the bytes a DOS program reads from the keyboard. A
 * plain key gives one byte, while an extended key gives 0 followed by a second byte.
 * KeyCodesForName answers for single characters as well as for the names listed by NamedKeys, and
 * returns no value for a name it can't type. One test pins chosen codes, and others check that the
 * table is complete and that the Alt+letter codes follow the keyboard's rows.
 */
#include "host/key_table.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace quarne {
namespace {

using Codes = std::vector<std::uint8_t>;

struct NamedCase {
  std::string name;
  Codes codes;
};

// Shows the key name in test output instead of the bytes of the struct.
void PrintTo(const NamedCase& c, std::ostream* out) { *out << '"' << c.name << '"'; }

class KeyNameCodes : public ::testing::TestWithParam<NamedCase> {};

TEST_P(KeyNameCodes, GiveTheDosCodes) {
  const auto codes = KeyCodesForName(GetParam().name);
  ASSERT_TRUE(codes.has_value()) << GetParam().name;
  EXPECT_EQ(*codes, GetParam().codes) << GetParam().name;
}

// Ctrl+letter is the letter's place in the alphabet, so Ctrl+P is 16, and Alt+Q is 0 and then 16.
// Names ignore case, as esc shows, but a single character keeps it: F is 70 and f is 102. Accented
// letters are given in UTF-8 and come back as their code page 437 byte.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyNameCodes,
    ::testing::Values(NamedCase{"Alt+Q", {0, 16}}, NamedCase{"Alt+X", {0, 45}}, NamedCase{"Alt+M", {0, 50}},
                      NamedCase{"Alt+A", {0, 30}}, NamedCase{"Alt+Z", {0, 44}}, NamedCase{"Ctrl+P", {16}},
                      NamedCase{"Ctrl+A", {1}}, NamedCase{"Ctrl+Z", {26}}, NamedCase{"Ctrl+S", {19}},
                      NamedCase{"-", {45}}, NamedCase{".", {46}}, NamedCase{"1", {49}}, NamedCase{"F", {70}},
                      NamedCase{"f", {102}}, NamedCase{"Home", {0, 71}}, NamedCase{"End", {0, 79}},
                      NamedCase{"Up", {0, 72}}, NamedCase{"Down", {0, 80}}, NamedCase{"Left", {0, 75}},
                      NamedCase{"Right", {0, 77}}, NamedCase{"PgUp", {0, 73}}, NamedCase{"PgDn", {0, 81}},
                      NamedCase{"Ins", {0, 82}}, NamedCase{"Del", {0, 83}}, NamedCase{"F1", {0, 59}},
                      NamedCase{"F10", {0, 68}}, NamedCase{"Esc", {27}}, NamedCase{"Enter", {13}},
                      NamedCase{"Space", {32}}, NamedCase{"Backspace", {8}}, NamedCase{"Tab", {9}},
                      NamedCase{"\xC3\xA9", {130}}, NamedCase{"\xC3\xA0", {133}}, NamedCase{"esc", {27}},
                      NamedCase{"Alt+1", {0, 120}}, NamedCase{"Alt+5", {0, 124}}, NamedCase{"Alt+9", {0, 128}},
                      NamedCase{"Alt+0", {0, 129}}, NamedCase{"Alt+-", {0, 130}}, NamedCase{"Alt+=", {0, 131}},
                      NamedCase{"Ctrl+2", {0, 3}}, NamedCase{"Ctrl+6", {30}}, NamedCase{"Ctrl+-", {31}}));

// The last names are single characters that fail for different reasons: cut-off or invalid UTF-8,
// control characters, and a valid character that code page 437 lacks.
TEST(KeyNames, UnknownOrMalformedNamesAreRejected) {
  // Ctrl+1 and Alt+. give nothing on the PC's keyboard, so a script cannot type them.
  for (const std::string name : {"", "Escape", "F11", "Ctrl+1", "Ctrl+0", "Ctrl+=", "Alt+.", "Ctrl+.", "Alt+11",
                                 "Ctrl+", "ab", "Alt+QQ", "\xC3", "\xFF",
                                 "\xE2\x82", "\x01", "\x7F", "\xE2\x9C\x93" /* a check mark */})
    EXPECT_FALSE(KeyCodesForName(name).has_value()) << '"' << name << '"';
}

TEST(KeyNames, TableHasEveryNamedKeyOnceAndOnlyExtendedKeysUseScanCodes) {
  std::set<std::string> names;
  for (const NamedKey& key : NamedKeys()) {
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << "twice: " << key.name;
    // A first byte of 0 is what tells a reader that a second byte follows, so the flag and the
    // byte must agree.
    EXPECT_EQ(key.extended, key.first == 0) << key.name;
  }
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    EXPECT_TRUE(names.count(std::string("Alt+") + letter)) << letter;
    EXPECT_TRUE(names.count(std::string("Ctrl+") + letter)) << letter;
  }
  for (int f = 1; f <= 10; ++f) EXPECT_TRUE(names.count("F" + std::to_string(f))) << f;
  for (const char key : std::string("1234567890-="))
    EXPECT_TRUE(names.count(std::string("Alt+") + key)) << key;
  for (const char* name : {"Ctrl+2", "Ctrl+6", "Ctrl+-"}) EXPECT_TRUE(names.count(name)) << name;
  // In order: Alt letters, Ctrl letters, function keys, cursor and editing keys, the five keys
  // Enter, Esc, Backspace, Tab and Space, Alt with the top row, and Ctrl with 2, 6 and -. The sum
  // is 92, so a new name in the table needs a change here too.
  EXPECT_EQ(names.size(), 26u + 26u + 10u + 10u + 5u + 12u + 3u);
}

TEST(KeyNames, AltLetterScanCodesFollowTheKeyboardRows) {
  const std::string rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  // Codes run on within a row but jump between rows: P is 25, A is 30, L is 38 and Z is 44.
  const int first_scan[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r)
    for (std::size_t i = 0; i < rows[r].size(); ++i)
      EXPECT_EQ(AltLetterScanCode(rows[r][i]), first_scan[r] + static_cast<int>(i)) << rows[r][i];
  EXPECT_EQ(AltLetterScanCode('q'), 16);
  // Zero means that the character is not a letter.
  EXPECT_EQ(AltLetterScanCode('1'), 0);
}

}  // namespace
}  // namespace quarne
