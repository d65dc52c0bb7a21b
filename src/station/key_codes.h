#pragma once
// The key codes the screens compare, as read, whatever came before them.

#include <cstdint>

namespace quarne {

constexpr std::uint8_t KeyEsc = 27;          // Esc
constexpr std::uint8_t KeyAltX = 45;         // Alt+X, "-"
constexpr std::uint8_t KeyAltQ = 16;         // Alt+Q, Ctrl+P
constexpr std::uint8_t KeyAltR = 19;         // Alt+R, Ctrl+S: Reset
constexpr std::uint8_t KeyAltS = 31;         // Alt+S
constexpr std::uint8_t KeyAltT = 20;         // Alt+T, Ctrl+T: Stop
constexpr std::uint8_t KeyAltC = 46;         // Alt+C, ".": Com
constexpr std::uint8_t KeyPort1 = 49;        // "1" .. "4" are 49 .. 52; Alt+N 49, Alt+M 50
constexpr std::uint8_t KeyUpperF = 70, KeyLowerF = 102;
constexpr std::uint8_t KeyUpperG = 71, KeyLowerG = 103;  // 71 is also Home

// Values with a meaning of their own in KeyCode.
constexpr std::uint8_t KeyCodeNeutral = 32;        // a command was handled
constexpr std::uint8_t KeyCodePortChosen = 33;
constexpr std::uint8_t KeyCodeLanguageWaiting = 42;
constexpr std::uint8_t KeyCodeStartInPause = 125;

// Esc, Alt+X or Alt+Q: the codes that ask for the end of the program.
constexpr bool IsQuitCode(std::uint8_t code) {
  return code == KeyEsc || code == KeyAltX || code == KeyAltQ;
}

}  // namespace quarne
