/*
 * Checks how window keyboard events become the bytes a DOS program reads. A key press reaches the
 * translator in up to two steps: OnKeyDown, and then OnTextInput if the layout typed something.
 * Each character must come out once, so the translator answers some keys at the key down and drops
 * the text that follows, and leaves the others to their text. That memory lives in the translator,
 * which is why a case is a whole sequence of events fed to one object. The last tests tie the
 * result to the key table and to code page 437.
 */
#include "host/sdl_keyboard.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "machine/cp437.h"
#include "host/key_table.h"

namespace quarne {
namespace {

using Codes = std::vector<std::uint8_t>;

// One SDL event as the window receives it: a key down, or the text it typed.
struct Text {
  // May hold several characters, or a broken sequence, as text input is not limited to one
  // character per key.
  std::string utf8;
};
using Event = std::variant<KeyDown, Text>;

// The keycode says what the layout puts on the key and the scancode says where the key sits, and
// the two differ on AZERTY. The last field marks an automatic repeat; it is false here, so a case
// for a held key builds its KeyDown directly.
KeyDown Key(SDL_Keycode key, SDL_Scancode scancode, std::uint16_t modifiers = KMOD_NONE) {
  return KeyDown{key, scancode, modifiers, false};
}

// Gathers the result of a whole sequence: the bytes for the program, and the window's own actions,
// which must not show up among the bytes.
struct Outcome {
  Codes codes;
  int full_screen_toggles = 0;
};

Outcome Translate(const std::vector<Event>& events) {
  // One translator serves the whole sequence, since a key down decides what happens to the text
  // after it. A new one per call keeps the cases independent.
  SdlKeyboardTranslator translator;
  Outcome outcome;
  for (const Event& event : events) {
    Codes codes;
    // get_if gives null when the event holds text, so the std::get in the other branch can't
    // throw.
    if (const auto* key = std::get_if<KeyDown>(&event)) {
      const KeyTranslation translation = translator.OnKeyDown(*key);
      codes = translation.codes;
      if (translation.action == WindowAction::ToggleFullScreen) ++outcome.full_screen_toggles;
    } else {
      codes = translator.OnTextInput(std::get<Text>(event).utf8);
    }
    // Bytes are appended in event order, so a byte given twice, or a text that should have been
    // dropped, shows up as an extra entry. Alt+T held for one repeat must give exactly 0, 20, 0,
    // 20.
    outcome.codes.insert(outcome.codes.end(), codes.begin(), codes.end());
  }
  return outcome;
}

// The description is used as the test's printed value and in its failure messages, as the events
// themselves can't be read easily.
struct SequenceCase {
  std::string what;
  std::vector<Event> events;
  Codes codes;
};

void PrintTo(const SequenceCase& c, std::ostream* out) { *out << c.what; }

class KeyEventSequences : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(KeyEventSequences, GiveTheDosCodesInOrder) {
  const Outcome outcome = Translate(GetParam().events);
  EXPECT_EQ(outcome.codes, GetParam().codes) << GetParam().what;
  // No row presses Alt+Enter, so a toggle here would mean that some other key was taken for it.
  EXPECT_EQ(outcome.full_screen_toggles, 0) << GetParam().what;
}

// SDL's modifiers are bits and are combined with |. Left and right keys have separate bits, so
// code that looked only at the left Alt would fail the rows with the right one.
constexpr std::uint16_t Shift = KMOD_LSHIFT;
constexpr std::uint16_t LeftAlt = KMOD_LALT;
constexpr std::uint16_t RightAlt = KMOD_RALT;
// Ctrl together with either Alt is treated as AltGr. The key down then gives nothing and the
// character arrives as text, as with @ and | in the rows below.
constexpr std::uint16_t Ctrl = KMOD_LCTRL;
// A lock state, not a held key: it decides whether keypad 7 is Home at the key down or the
// character 7 from its text.
constexpr std::uint16_t NumLock = KMOD_NUM;

// With Alt, a Latin letter goes by its keycode, so AZERTY's A gives Alt+A. A letter of another
// alphabet goes by position, and so does the top row: AZERTY's 6 key, which types -, is fifth
// after 1 and gives 120 + 5 = 125. Alt with a comma has no code, so its text is kept as 44, but a
// digit, - or . typed with Alt or Ctrl alone is dropped. A pending drop must end at the next key
// down, or a plain key after Ctrl+P would lose its text.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyEventSequences,
    ::testing::Values(
        // Keys without a character, from their key-down event alone.
        SequenceCase{"Enter", {Key(SDLK_RETURN, SDL_SCANCODE_RETURN)}, {13}},
        SequenceCase{"keypad Enter", {Key(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER)}, {13}},
        SequenceCase{"Esc", {Key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE)}, {27}},
        SequenceCase{"Backspace", {Key(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE)}, {8}},
        SequenceCase{"Tab", {Key(SDLK_TAB, SDL_SCANCODE_TAB)}, {9}},
        SequenceCase{"F1", {Key(SDLK_F1, SDL_SCANCODE_F1)}, {0, 59}},
        SequenceCase{"F5", {Key(SDLK_F5, SDL_SCANCODE_F5)}, {0, 63}},
        SequenceCase{"F10", {Key(SDLK_F10, SDL_SCANCODE_F10)}, {0, 68}},
        SequenceCase{"F11 has no DOS code", {Key(SDLK_F11, SDL_SCANCODE_F11)}, {}},
        SequenceCase{"Home", {Key(SDLK_HOME, SDL_SCANCODE_HOME)}, {0, 71}},
        SequenceCase{"Up", {Key(SDLK_UP, SDL_SCANCODE_UP)}, {0, 72}},
        SequenceCase{"PgUp", {Key(SDLK_PAGEUP, SDL_SCANCODE_PAGEUP)}, {0, 73}},
        SequenceCase{"Left", {Key(SDLK_LEFT, SDL_SCANCODE_LEFT)}, {0, 75}},
        SequenceCase{"Right", {Key(SDLK_RIGHT, SDL_SCANCODE_RIGHT)}, {0, 77}},
        SequenceCase{"End", {Key(SDLK_END, SDL_SCANCODE_END)}, {0, 79}},
        SequenceCase{"Down", {Key(SDLK_DOWN, SDL_SCANCODE_DOWN)}, {0, 80}},
        SequenceCase{"PgDn", {Key(SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN)}, {0, 81}},
        SequenceCase{"Ins", {Key(SDLK_INSERT, SDL_SCANCODE_INSERT)}, {0, 82}},
        SequenceCase{"Del", {Key(SDLK_DELETE, SDL_SCANCODE_DELETE)}, {0, 83}},
        SequenceCase{"keypad 7 without Num Lock is Home", {Key(SDLK_KP_7, SDL_SCANCODE_KP_7)}, {0, 71}},
        SequenceCase{"keypad . without Num Lock is Del", {Key(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD)}, {0, 83}},
        SequenceCase{"keypad 7 with Num Lock types 7",
                     {Key(SDLK_KP_7, SDL_SCANCODE_KP_7, NumLock), Text{"7"}}, {55}},

        // Characters come from text input, as the layout types them.
        SequenceCase{"q on QWERTY", {Key(SDLK_q, SDL_SCANCODE_Q), Text{"q"}}, {113}},
        SequenceCase{"the key marked F on AZERTY", {Key(SDLK_f, SDL_SCANCODE_F), Text{"f"}}, {102}},
        SequenceCase{"Shift+F on AZERTY", {Key(SDLK_f, SDL_SCANCODE_F, Shift), Text{"F"}}, {70}},
        SequenceCase{"AZERTY's A key, at QWERTY's Q", {Key(SDLK_a, SDL_SCANCODE_Q), Text{"a"}}, {97}},
        SequenceCase{"AZERTY's unshifted 1 key types &", {Key(SDLK_AMPERSAND, SDL_SCANCODE_1), Text{"&"}}, {38}},
        SequenceCase{"AZERTY's shifted 1 key types 1", {Key(SDLK_AMPERSAND, SDL_SCANCODE_1, Shift), Text{"1"}}, {49}},
        SequenceCase{"AZERTY's 2 key types e acute", {Key(0xE9, SDL_SCANCODE_2), Text{"\xC3\xA9"}}, {130}},
        SequenceCase{"AZERTY's 0 key types a grave", {Key(0xE0, SDL_SCANCODE_0), Text{"\xC3\xA0"}}, {133}},
        SequenceCase{"AZERTY's 6 key types minus, the Quit code", {Key(SDLK_MINUS, SDL_SCANCODE_6), Text{"-"}}, {45}},
        SequenceCase{"dead circumflex then e types e circumflex",
                     {Key(SDLK_UNKNOWN, SDL_SCANCODE_LEFTBRACKET), Key(SDLK_e, SDL_SCANCODE_E), Text{"\xC3\xAA"}},
                     {136}},
        SequenceCase{"space", {Key(SDLK_SPACE, SDL_SCANCODE_SPACE), Text{" "}}, {32}},
        SequenceCase{"a character code page 437 lacks (euro) gives nothing",
                     {Key(SDLK_e, SDL_SCANCODE_E, RightAlt | Ctrl), Text{"\xE2\x82\xAC"}}, {}},
        SequenceCase{"text of several characters gives them all", {Text{"a\xC3\xA9" "b"}}, {97, 130, 98}},
        SequenceCase{"a broken UTF-8 sequence is skipped, what follows kept", {Text{"\xC3(x"}}, {40, 120}},

        // Ctrl+letter and Alt+letter from the key down; the text that may follow is dropped.
        SequenceCase{"Ctrl+A", {Key(SDLK_a, SDL_SCANCODE_A, Ctrl)}, {1}},
        SequenceCase{"Ctrl+P", {Key(SDLK_p, SDL_SCANCODE_P, Ctrl)}, {16}},
        SequenceCase{"Ctrl+S", {Key(SDLK_s, SDL_SCANCODE_S, Ctrl)}, {19}},
        SequenceCase{"Ctrl+T", {Key(SDLK_t, SDL_SCANCODE_T, Ctrl)}, {20}},
        SequenceCase{"Ctrl+Z", {Key(SDLK_z, SDL_SCANCODE_Z, Ctrl)}, {26}},
        SequenceCase{"Alt+Q with its text", {Key(SDLK_q, SDL_SCANCODE_Q, LeftAlt), Text{"q"}}, {0, 16}},
        SequenceCase{"right Alt+X", {Key(SDLK_x, SDL_SCANCODE_X, RightAlt), Text{"x"}}, {0, 45}},
        SequenceCase{"Alt+Shift+R", {Key(SDLK_r, SDL_SCANCODE_R, LeftAlt | Shift), Text{"R"}}, {0, 19}},
        SequenceCase{"Alt+N chooses COM1's code", {Key(SDLK_n, SDL_SCANCODE_N, LeftAlt)}, {0, 49}},
        SequenceCase{"Alt on AZERTY's A key (QWERTY's Q) is Alt+A",
                     {Key(SDLK_a, SDL_SCANCODE_Q, LeftAlt), Text{"a"}}, {0, 30}},
        SequenceCase{"Alt on a Cyrillic layout's letter uses its position",
                     {Key(0x0439, SDL_SCANCODE_Q, LeftAlt), Text{"\xD0\xB9"}}, {0, 16}},
        SequenceCase{"Alt on AZERTY's comma (QWERTY's M) is no Alt+M",
                     {Key(SDLK_COMMA, SDL_SCANCODE_M, LeftAlt), Text{","}}, {44}},
        SequenceCase{"Ctrl+Alt is AltGr: its character comes as text",
                     {Key(SDLK_0, SDL_SCANCODE_0, Ctrl | LeftAlt), Text{"@"}}, {64}},
        SequenceCase{"Ctrl+P gives no text, so the next key's text is kept",
                     {Key(SDLK_p, SDL_SCANCODE_P, Ctrl), Key(SDLK_g, SDL_SCANCODE_G), Text{"g"}}, {16, 103}},
        SequenceCase{"Alt+T held: each repeat gives the codes again",
                     {Key(SDLK_t, SDL_SCANCODE_T, LeftAlt), Text{"t"},
                      KeyDown{SDLK_t, SDL_SCANCODE_T, LeftAlt, true}, Text{"t"}},
                     {0, 20, 0, 20}},

        // The top row with Alt gives 0 and 120..131 by position, never the digit
        // (Alt+1 is no COM1, Alt+- no Quit); with Ctrl only 2, 6 and - give a code.
        SequenceCase{"Alt+1 with its text", {Key(SDLK_1, SDL_SCANCODE_1, LeftAlt), Text{"1"}}, {0, 120}},
        SequenceCase{"Alt+4 with its text", {Key(SDLK_4, SDL_SCANCODE_4, LeftAlt), Text{"4"}}, {0, 123}},
        SequenceCase{"Alt+9 with its text", {Key(SDLK_9, SDL_SCANCODE_9, LeftAlt), Text{"9"}}, {0, 128}},
        SequenceCase{"Alt+0 with its text", {Key(SDLK_0, SDL_SCANCODE_0, LeftAlt), Text{"0"}}, {0, 129}},
        SequenceCase{"Alt+- with its text", {Key(SDLK_MINUS, SDL_SCANCODE_MINUS, LeftAlt), Text{"-"}}, {0, 130}},
        SequenceCase{"Alt+= with its text", {Key(SDLK_EQUALS, SDL_SCANCODE_EQUALS, LeftAlt), Text{"="}}, {0, 131}},
        SequenceCase{"right Alt+2", {Key(SDLK_2, SDL_SCANCODE_2, RightAlt), Text{"2"}}, {0, 121}},
        SequenceCase{"Alt+2 without text", {Key(SDLK_2, SDL_SCANCODE_2, LeftAlt)}, {0, 121}},
        SequenceCase{"Alt+Shift+1 is Alt+1", {Key(SDLK_1, SDL_SCANCODE_1, LeftAlt | Shift), Text{"!"}}, {0, 120}},
        SequenceCase{"Alt on AZERTY's 1 key (&) is Alt+1",
                     {Key(SDLK_AMPERSAND, SDL_SCANCODE_1, LeftAlt), Text{"&"}}, {0, 120}},
        SequenceCase{"Alt on AZERTY's 6 key (-) is Alt+6, no Quit",
                     {Key(SDLK_MINUS, SDL_SCANCODE_6, LeftAlt), Text{"-"}}, {0, 125}},
        SequenceCase{"Ctrl+1 gives nothing", {Key(SDLK_1, SDL_SCANCODE_1, Ctrl), Text{"1"}}, {}},
        SequenceCase{"Ctrl+2 is 0 and 3", {Key(SDLK_2, SDL_SCANCODE_2, Ctrl), Text{"2"}}, {0, 3}},
        SequenceCase{"Ctrl+5 gives nothing", {Key(SDLK_5, SDL_SCANCODE_5, Ctrl), Text{"5"}}, {}},
        SequenceCase{"Ctrl+6 is 30", {Key(SDLK_6, SDL_SCANCODE_6, Ctrl), Text{"6"}}, {30}},
        SequenceCase{"Ctrl+0 gives nothing", {Key(SDLK_0, SDL_SCANCODE_0, Ctrl), Text{"0"}}, {}},
        SequenceCase{"Ctrl+- is 31", {Key(SDLK_MINUS, SDL_SCANCODE_MINUS, Ctrl), Text{"-"}}, {31}},
        SequenceCase{"Ctrl+= gives nothing", {Key(SDLK_EQUALS, SDL_SCANCODE_EQUALS, Ctrl), Text{"="}}, {}},
        SequenceCase{"Ctrl+1 gives no text, so the next key's text is kept",
                     {Key(SDLK_1, SDL_SCANCODE_1, Ctrl), Key(SDLK_1, SDL_SCANCODE_1), Text{"1"}}, {49}},
        SequenceCase{"Alt+1 held: each repeat gives the codes again",
                     {Key(SDLK_1, SDL_SCANCODE_1, LeftAlt), Text{"1"},
                      KeyDown{SDLK_1, SDL_SCANCODE_1, LeftAlt, true}, Text{"1"}},
                     {0, 120, 0, 120}},

        // Elsewhere a digit, - or . with Alt or Ctrl alone gives nothing, as on the PC.
        SequenceCase{"Alt+. gives nothing (no Com)", {Key(SDLK_PERIOD, SDL_SCANCODE_PERIOD, LeftAlt), Text{"."}}, {}},
        SequenceCase{"Ctrl+. gives nothing", {Key(SDLK_PERIOD, SDL_SCANCODE_PERIOD, Ctrl), Text{"."}}, {}},
        SequenceCase{"Alt+Shift on AZERTY's ; key (.) gives nothing",
                     {Key(SDLK_SEMICOLON, SDL_SCANCODE_COMMA, LeftAlt | Shift), Text{"."}}, {}},
        SequenceCase{"Alt on QWERTZ's - key gives nothing",
                     {Key(SDLK_MINUS, SDL_SCANCODE_SLASH, LeftAlt), Text{"-"}}, {}},
        SequenceCase{"Alt+keypad 1 with Num Lock gives nothing",
                     {Key(SDLK_KP_1, SDL_SCANCODE_KP_1, LeftAlt | NumLock), Text{"1"}}, {}},
        SequenceCase{"Ctrl+keypad - gives nothing",
                     {Key(SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, Ctrl), Text{"-"}}, {}},
        SequenceCase{"Alt+keypad . with Num Lock gives nothing",
                     {Key(SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, LeftAlt | NumLock), Text{"."}}, {}},
        SequenceCase{"after Alt+., a plain . types .",
                     {Key(SDLK_PERIOD, SDL_SCANCODE_PERIOD, LeftAlt), Text{"."},
                      Key(SDLK_PERIOD, SDL_SCANCODE_PERIOD), Text{"."}}, {46}},
        SequenceCase{"AltGr (Ctrl+Alt) on AZERTY's 6 key types |",
                     {Key(SDLK_MINUS, SDL_SCANCODE_6, Ctrl | RightAlt), Text{"|"}}, {124}},
        SequenceCase{"plain - still types -, the Quit code",
                     {Key(SDLK_MINUS, SDL_SCANCODE_MINUS), Text{"-"}}, {45}}));

TEST(AltDigits, TheWholeTopRowGivesZeroAndOneHundredAndTwentyOnwards) {
  // Must stay in the same order as the characters in text, because the index picks the key, its
  // character and the expected code. The 0 key comes after 9, so it has index 9 and code 129, and
  // = ends the row with 131.
  const SDL_Scancode row[] = {SDL_SCANCODE_1, SDL_SCANCODE_2, SDL_SCANCODE_3, SDL_SCANCODE_4,
                              SDL_SCANCODE_5, SDL_SCANCODE_6, SDL_SCANCODE_7, SDL_SCANCODE_8,
                              SDL_SCANCODE_9, SDL_SCANCODE_0, SDL_SCANCODE_MINUS, SDL_SCANCODE_EQUALS};
  const char text[] = "1234567890-=";
  // Stops at 12, before the string's terminating zero.
  for (int i = 0; i < 12; ++i) {
    const SDL_Keycode key = text[i];  // a US keyboard's symbols are their characters
    const std::string typed(1, text[i]);
    // The text follows each key down and must be swallowed; otherwise the digit would appear as a
    // third byte.
    EXPECT_EQ(Translate({Key(key, row[i], LeftAlt), Text{typed}}).codes,
              (Codes{0, static_cast<std::uint8_t>(120 + i)}))
        << "Alt+" << typed;
  }
}

// The window uses this key itself. If 13 also came through, the program would take the toggle for
// a confirmed entry.
TEST(AltEnter, TogglesFullScreenAndReachesTheStationAsNoKey) {
  const Outcome outcome = Translate({Key(SDLK_RETURN, SDL_SCANCODE_RETURN, LeftAlt)});
  EXPECT_EQ(outcome.full_screen_toggles, 1);
  EXPECT_TRUE(outcome.codes.empty());
}

// Unlike Alt+T, where each repeat gives the codes again, the two repeats here do nothing;
// otherwise full screen would flip back and forth while the key is held. The f afterwards checks
// that no drop of text is left pending.
TEST(AltEnter, HeldDownTogglesOnceAndLaterKeysStillType) {
  const Outcome outcome = Translate({Key(SDLK_RETURN, SDL_SCANCODE_RETURN, LeftAlt),
                                     KeyDown{SDLK_RETURN, SDL_SCANCODE_RETURN, LeftAlt, true},
                                     KeyDown{SDLK_RETURN, SDL_SCANCODE_RETURN, LeftAlt, true},
                                     Key(SDLK_f, SDL_SCANCODE_F), Text{"f"}});
  EXPECT_EQ(outcome.full_screen_toggles, 1);
  EXPECT_EQ(outcome.codes, Codes{102});
}

// Shift is held to show that it takes Alt, not just any modifier, to turn Enter into the toggle.
TEST(AltEnter, EnterWithoutAltIsThirteen) {
  const Outcome outcome = Translate({Key(SDLK_RETURN, SDL_SCANCODE_RETURN, Shift)});
  EXPECT_EQ(outcome.full_screen_toggles, 0);
  EXPECT_EQ(outcome.codes, Codes{13});
}

// The window and the headless script share one key table: every named key,
// typed on a US keyboard, gives the codes the script's name gives.
std::vector<Event> UsKeyboardEventsFor(std::string_view name) {
  // Keys answered at their key down, so their sequence is that one event without text.
  struct Fixed {
    std::string_view name;
    SDL_Keycode key;
    SDL_Scancode scancode;
  };
  static const std::vector<Fixed> fixed = {
      {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN}, {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE},
      {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE}, {"Tab", SDLK_TAB, SDL_SCANCODE_TAB},
      {"F1", SDLK_F1, SDL_SCANCODE_F1}, {"F2", SDLK_F2, SDL_SCANCODE_F2}, {"F3", SDLK_F3, SDL_SCANCODE_F3},
      {"F4", SDLK_F4, SDL_SCANCODE_F4}, {"F5", SDLK_F5, SDL_SCANCODE_F5}, {"F6", SDLK_F6, SDL_SCANCODE_F6},
      {"F7", SDLK_F7, SDL_SCANCODE_F7}, {"F8", SDLK_F8, SDL_SCANCODE_F8}, {"F9", SDLK_F9, SDL_SCANCODE_F9},
      {"F10", SDLK_F10, SDL_SCANCODE_F10}, {"Home", SDLK_HOME, SDL_SCANCODE_HOME},
      {"Up", SDLK_UP, SDL_SCANCODE_UP}, {"PgUp", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP},
      {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT}, {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT},
      {"End", SDLK_END, SDL_SCANCODE_END}, {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN},
      {"PgDn", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN}, {"Ins", SDLK_INSERT, SDL_SCANCODE_INSERT},
      {"Del", SDLK_DELETE, SDL_SCANCODE_DELETE},
  };
  for (const Fixed& key : fixed)
    if (key.name == name) return {Key(key.key, key.scancode)};
  // Space has a name like the keys above but types a character, so it needs its text event to give
  // 32.
  if (name == "Space") return {Key(SDLK_SPACE, SDL_SCANCODE_SPACE), Text{" "}};
  // Only the position has to be listed: on a US keyboard the keycode of these keys equals the
  // character, which is used for both the keycode and the text.
  static const std::vector<std::pair<char, SDL_Scancode>> top_row = {
      {'1', SDL_SCANCODE_1}, {'2', SDL_SCANCODE_2}, {'3', SDL_SCANCODE_3}, {'4', SDL_SCANCODE_4},
      {'5', SDL_SCANCODE_5}, {'6', SDL_SCANCODE_6}, {'7', SDL_SCANCODE_7}, {'8', SDL_SCANCODE_8},
      {'9', SDL_SCANCODE_9}, {'0', SDL_SCANCODE_0}, {'-', SDL_SCANCODE_MINUS}, {'=', SDL_SCANCODE_EQUALS}};
  for (const auto& [prefix, modifier] : {std::pair{std::string_view("Alt+"), LeftAlt},
                                         std::pair{std::string_view("Ctrl+"), Ctrl}}) {
    // Requires exactly one character after the prefix: Alt+Q has 4 + 1 and Ctrl+P has 5 + 1. A
    // name that fits neither prefix falls through to the failure at the end.
    if (name.size() != prefix.size() + 1 || name.substr(0, prefix.size()) != prefix) continue;
    const char last = name.back();
    if (last >= 'A' && last <= 'Z') {
      // SDL numbers both its letter keycodes and its letter scancodes in alphabetical order, so
      // one offset serves for both. For Ctrl+P it is 15, which gives SDLK_p, the scancode of P and
      // the text p. The text is in lower case because Shift is not held, and the translator has to
      // drop it.
      const int letter = last - 'A';
      return {Key(SDLK_a + letter, static_cast<SDL_Scancode>(SDL_SCANCODE_A + letter), modifier),
              Text{std::string(1, static_cast<char>('a' + letter))}};
    }
    for (const auto& [character, scancode] : top_row)
      if (character == last) return {Key(character, scancode, modifier), Text{std::string(1, character)}};
  }
  // The failure is recorded without ending the test, so one run can report every name that has no
  // events. The empty list then gives no codes, and the caller's comparison fails for that name as
  // well.
  ADD_FAILURE() << "no US keyboard event for the key name " << name << "; add it to this test";
  return {};
}

TEST(SharedKeyTable, EveryNamedKeyTypedInTheWindowGivesTheScriptNamesCodes) {
  // With an empty table the loop would pass without checking anything.
  ASSERT_FALSE(NamedKeys().empty());
  // Walks the table instead of a list kept here, so a key added to the table is tested at once, or
  // fails until UsKeyboardEventsFor knows it.
  for (const NamedKey& named : NamedKeys()) {
    const auto expected = KeyCodesForName(named.name);
    ASSERT_TRUE(expected.has_value()) << named.name;
    EXPECT_EQ(Translate(UsKeyboardEventsFor(named.name)).codes, *expected) << named.name;
  }
}

TEST(TypedText, EveryPrintableCharacterOfCodePage437ComesBackAsItsCode) {
  // The counter is an int because a byte would wrap from 255 to 0 and the loop would never end.
  for (int code = 0x20; code < 0x100; ++code) {
    // The code of ASCII's delete control character, which is not typed text.
    if (code == 0x7F) continue;
    const char32_t code_point = CodePointFromCp437(static_cast<std::uint8_t>(code));
    std::string utf8;
    // Encodes the character as UTF-8 by hand, in one, two or three bytes. Code 130 is U+00E9 and
    // becomes C3 A9; code 196 is U+2500 and becomes E2 94 80. No character of code page 437 lies
    // above U+FFFF, so a four-byte form is not needed.
    if (code_point < 0x80) {
      utf8 += static_cast<char>(code_point);
    } else if (code_point < 0x800) {
      utf8 += static_cast<char>(0xC0 | (code_point >> 6));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    } else {
      utf8 += static_cast<char>(0xE0 | (code_point >> 12));
      utf8 += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      utf8 += static_cast<char>(0x80 | (code_point & 0x3F));
    }
    // The comparison is with the whole list, so a character that gives nothing, gives two codes,
    // or shares its code point with another code fails too.
    EXPECT_EQ(Cp437CodesOfTypedText(utf8), Codes{static_cast<std::uint8_t>(code)}) << "code " << code;
  }
}

}  // namespace
}  // namespace quarne
