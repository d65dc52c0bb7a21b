#pragma once
// What an interface box shows on its port: the status bytes of its CTS pulses, and
// the modem-control bits that power it. The simulated and the sound-driven box share them.

#include <cstdint>

namespace quarne::box_lines {

constexpr std::uint8_t RisingEdgeStatus = 0x11;  // DCTS and CTS: the byte a sample counts
constexpr std::uint8_t CtsHighStatus = 0x10;
constexpr std::uint8_t QuietStatus = 0x00;
constexpr std::uint8_t PoweringLines = 0x03;  // DTR and RTS

}  // namespace quarne::box_lines
