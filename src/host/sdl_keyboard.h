#pragma once
// SDL key and text-input events turned into the codes a DOS keyboard gives.
// Characters come from text input, so they follow the active keyboard layout;
// keys without a character (Esc, F1, Home, Alt+letter, ...) come from key-down
// events. No window is needed: the events are passed in as plain values.

#include <SDL.h>

#include <cstdint>
#include <string_view>
#include <vector>

namespace quarne {

struct KeyDown {
  SDL_Keycode key = SDLK_UNKNOWN;        // the layout's key symbol
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;  // the physical position
  std::uint16_t modifiers = KMOD_NONE;   // SDL_Keymod bits
  bool repeat = false;
};

enum class WindowAction { None, ToggleFullScreen };

struct KeyTranslation {
  std::vector<std::uint8_t> codes;  // in ReadKey order; empty when the key gives none
  WindowAction action = WindowAction::None;
};

class SdlKeyboardTranslator {
 public:
  KeyTranslation OnKeyDown(const KeyDown& key);
  // The text input that follows a key down; dropped when that key already gave its
  // codes (Alt+letter, Ctrl+letter, Alt+Enter, Alt or Ctrl on the top row), and
  // never a digit, - or . while Alt or Ctrl alone is held.
  std::vector<std::uint8_t> OnTextInput(std::string_view utf8_text);

 private:
  bool drop_next_text_ = false;
  bool alt_or_ctrl_alone_ = false;  // at the last key down; Ctrl and Alt together is AltGr
};

// The code page 437 codes of typed text; characters code page 437 lacks are dropped.
std::vector<std::uint8_t> Cp437CodesOfTypedText(std::string_view utf8_text);

}  // namespace quarne
