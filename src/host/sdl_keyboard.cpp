#include "host/sdl_keyboard.h"

#include <array>
#include <optional>
#include <utility>

#include "machine/cp437.h"
#include "host/key_table.h"

namespace quarne {

namespace {

struct ExtendedKey {
  SDL_Keycode key;
  std::string_view name;  // as the key table names it
};

// Keys with no character that give 0 and then a scan code.
constexpr std::array<ExtendedKey, 20> ExtendedKeys{{
    {SDLK_F1, "F1"},      {SDLK_F2, "F2"},        {SDLK_F3, "F3"},       {SDLK_F4, "F4"},
    {SDLK_F5, "F5"},      {SDLK_F6, "F6"},        {SDLK_F7, "F7"},       {SDLK_F8, "F8"},
    {SDLK_F9, "F9"},      {SDLK_F10, "F10"},      {SDLK_HOME, "Home"},   {SDLK_UP, "Up"},
    {SDLK_PAGEUP, "PgUp"}, {SDLK_LEFT, "Left"},   {SDLK_RIGHT, "Right"}, {SDLK_END, "End"},
    {SDLK_DOWN, "Down"},  {SDLK_PAGEDOWN, "PgDn"}, {SDLK_INSERT, "Ins"}, {SDLK_DELETE, "Del"},
}};

// The keypad without Num Lock moves the cursor, as the grey keys do.
constexpr std::array<ExtendedKey, 10> KeypadNavigationKeys{{
    {SDLK_KP_7, "Home"}, {SDLK_KP_8, "Up"},   {SDLK_KP_9, "PgUp"}, {SDLK_KP_4, "Left"},
    {SDLK_KP_6, "Right"}, {SDLK_KP_1, "End"}, {SDLK_KP_2, "Down"}, {SDLK_KP_3, "PgDn"},
    {SDLK_KP_0, "Ins"},  {SDLK_KP_PERIOD, "Del"},
}};

// Keys whose one code is a control character, which text input never carries.
struct ControlKey {
  SDL_Keycode key;
  std::string_view name;
};
constexpr std::array<ControlKey, 5> ControlKeys{{
    {SDLK_RETURN, "Enter"}, {SDLK_KP_ENTER, "Enter"}, {SDLK_ESCAPE, "Esc"},
    {SDLK_BACKSPACE, "Backspace"}, {SDLK_TAB, "Tab"},
}};

std::vector<std::uint8_t> CodesOfName(std::string_view name) {
  return KeyCodesForName(name).value_or(std::vector<std::uint8_t>{});
}

bool IsEnter(SDL_Keycode key) { return key == SDLK_RETURN || key == SDLK_KP_ENTER; }

bool IsNonLatinCharacter(SDL_Keycode key) {
  return key >= 0x80 && (key & SDLK_SCANCODE_MASK) == 0;
}

// The letter a key stands for: the layout's symbol, or, on a layout whose letters
// are not Latin, the letter printed at that position on a US keyboard.
std::optional<char> LetterOfKey(const KeyDown& key) {
  if (key.key >= SDLK_a && key.key <= SDLK_z) return static_cast<char>('a' + (key.key - SDLK_a));
  if (IsNonLatinCharacter(key.key) && key.scancode >= SDL_SCANCODE_A &&
      key.scancode <= SDL_SCANCODE_Z)
    return static_cast<char>('a' + (key.scancode - SDL_SCANCODE_A));
  return std::nullopt;
}

std::vector<std::uint8_t> ModifiedLetterCodes(const KeyDown& key) {
  const bool alt = (key.modifiers & KMOD_ALT) != 0;
  const bool ctrl = (key.modifiers & KMOD_CTRL) != 0;
  // Ctrl and Alt together is AltGr on some systems: the character comes as text.
  if (alt == ctrl) return {};
  const std::optional<char> letter = LetterOfKey(key);
  if (!letter) return {};
  if (ctrl) return {static_cast<std::uint8_t>(*letter - 'a' + 1)};
  return {0, AltLetterScanCode(*letter)};
}

// The top row goes by position, as the PC's scan codes do: every Latin layout prints
// the digits there, shifted or not.
struct TopRowKey {
  SDL_Scancode scancode;
  std::string_view alt_name, ctrl_name;  // as the key table names them; empty: no code
};
constexpr std::array<TopRowKey, 12> TopRowKeys{{
    {SDL_SCANCODE_1, "Alt+1", ""},       {SDL_SCANCODE_2, "Alt+2", "Ctrl+2"}, {SDL_SCANCODE_3, "Alt+3", ""},
    {SDL_SCANCODE_4, "Alt+4", ""},       {SDL_SCANCODE_5, "Alt+5", ""},       {SDL_SCANCODE_6, "Alt+6", "Ctrl+6"},
    {SDL_SCANCODE_7, "Alt+7", ""},       {SDL_SCANCODE_8, "Alt+8", ""},       {SDL_SCANCODE_9, "Alt+9", ""},
    {SDL_SCANCODE_0, "Alt+0", ""},       {SDL_SCANCODE_MINUS, "Alt+-", "Ctrl+-"},
    {SDL_SCANCODE_EQUALS, "Alt+=", ""},
}};

bool AltOrCtrlAlone(const KeyDown& key) {
  return ((key.modifiers & KMOD_ALT) != 0) != ((key.modifiers & KMOD_CTRL) != 0);
}

// The codes of a top-row key with Alt or Ctrl alone (possibly none), or nullopt
// for any other key.
std::optional<std::vector<std::uint8_t>> ModifiedTopRowCodes(const KeyDown& key) {
  if (!AltOrCtrlAlone(key)) return std::nullopt;
  const bool alt = (key.modifiers & KMOD_ALT) != 0;
  for (const TopRowKey& top : TopRowKeys)
    if (top.scancode == key.scancode) return CodesOfName(alt ? top.alt_name : top.ctrl_name);
  return std::nullopt;
}

// With Alt or Ctrl alone the PC never types a digit, - or .; the text SDL may still
// send for them (a keypad digit, a shifted ., a - off the top row) is dropped.
bool TypedOnlyWithoutAltOrCtrl(std::uint8_t code) {
  return (code >= '0' && code <= '9') || code == '-' || code == '.';
}

std::vector<std::uint8_t> UnmodifiedKeyCodes(const KeyDown& key) {
  for (const ControlKey& control : ControlKeys)
    if (control.key == key.key) return CodesOfName(control.name);
  for (const ExtendedKey& extended : ExtendedKeys)
    if (extended.key == key.key) return CodesOfName(extended.name);
  if ((key.modifiers & KMOD_NUM) == 0) {
    for (const ExtendedKey& extended : KeypadNavigationKeys)
      if (extended.key == key.key) return CodesOfName(extended.name);
  }
  return {};
}

// One code point of well-formed UTF-8 at `pos`, moving past it; -1 for a bad byte.
long NextCodePoint(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos++]);
  if (lead < 0x80) return lead;
  int extra = 0;
  long code_point = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1, code_point = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2, code_point = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3, code_point = lead & 0x07;
  } else {
    return -1;
  }
  for (int i = 0; i < extra; ++i) {
    if (pos >= text.size() || (static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return -1;
    code_point = (code_point << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
  }
  return code_point;
}

}  // namespace

KeyTranslation SdlKeyboardTranslator::OnKeyDown(const KeyDown& key) {
  KeyTranslation translation;
  alt_or_ctrl_alone_ = AltOrCtrlAlone(key);
  const bool alt_only = (key.modifiers & KMOD_ALT) != 0 && (key.modifiers & KMOD_CTRL) == 0;
  if (IsEnter(key.key) && alt_only) {
    // A held Alt+Enter would flip the window back and forth.
    if (!key.repeat) translation.action = WindowAction::ToggleFullScreen;
    drop_next_text_ = true;
    return translation;
  }
  translation.codes = ModifiedLetterCodes(key);
  drop_next_text_ = !translation.codes.empty();
  if (drop_next_text_) return translation;
  if (auto top_row = ModifiedTopRowCodes(key)) {
    translation.codes = std::move(*top_row);
    drop_next_text_ = true;
    return translation;
  }
  translation.codes = UnmodifiedKeyCodes(key);
  return translation;
}

std::vector<std::uint8_t> SdlKeyboardTranslator::OnTextInput(std::string_view utf8_text) {
  if (drop_next_text_) {
    drop_next_text_ = false;
    return {};
  }
  std::vector<std::uint8_t> codes = Cp437CodesOfTypedText(utf8_text);
  if (alt_or_ctrl_alone_) std::erase_if(codes, TypedOnlyWithoutAltOrCtrl);
  return codes;
}

std::vector<std::uint8_t> Cp437CodesOfTypedText(std::string_view utf8_text) {
  std::vector<std::uint8_t> codes;
  for (std::size_t pos = 0; pos < utf8_text.size();) {
    const long code_point = NextCodePoint(utf8_text, pos);
    // Control characters come from key-down events, never from text.
    if (code_point < 0x20 || code_point == 0x7F) continue;
    const int code = Cp437FromCodePoint(static_cast<char32_t>(code_point));
    if (code > 0) codes.push_back(static_cast<std::uint8_t>(code));
  }
  return codes;
}

}  // namespace quarne
