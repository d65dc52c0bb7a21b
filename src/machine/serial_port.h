#pragma once
// The two UART registers the station uses, behind one backend per COM port:
// the Modem Control Register (PortBase + 4) written, the Modem Status Register
// (PortBase + 6) read. The backends are chosen once, at start-up.

#include <cstdint>
#include <memory>
#include <string_view>

namespace quarne {

constexpr std::uint16_t Com1Base = 0x3F8;
constexpr std::uint16_t Com2Base = 0x2F8;
constexpr std::uint16_t Com3Base = 0x3E8;
constexpr std::uint16_t Com4Base = 0x2E8;

class SerialPortBackend {
 public:
  virtual ~SerialPortBackend() = default;
  virtual void WriteModemControl(std::uint8_t value) = 0;
  virtual std::uint8_t ReadModemStatus() = 0;
  // `reads` register reads in a row, each status byte counted in its 16-bit tally
  // (wrapping as single counts would), their cost spent. The tally is exactly what
  // as many ReadModemStatus calls would give; a box that can answer without making
  // each read overrides this loop.
  virtual void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) {
    for (std::uint64_t read = 0; read < reads; ++read) ++tally[ReadModemStatus()];
  }
};

// Adds `count` to a 16-bit tally as `count` single increments would.
inline void AddToTally(std::uint16_t& tally, std::uint64_t count) {
  tally = static_cast<std::uint16_t>(tally + static_cast<std::uint16_t>(count & 0xFFFF));
}

// A port with nothing behind it: reads give 0xFF, writes do nothing.
class AbsentPortBackend final : public SerialPortBackend {
 public:
  static constexpr std::uint8_t NoBoxStatus = 0xFF;
  void WriteModemControl(std::uint8_t) override {}
  std::uint8_t ReadModemStatus() override { return NoBoxStatus; }
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override { AddToTally(tally[NoBoxStatus], reads); }
};

// 1..4 for the four legacy bases, 0 for any other value.
int ComNumberOfBase(std::uint16_t port_base);
std::uint16_t BaseOfComNumber(int com_number);

void InstallSerialBackend(int com_number, std::unique_ptr<SerialPortBackend> backend);
// The backend of a port base; a base that is not a COM port gets the absent port.
SerialPortBackend& SerialBackendAt(std::uint16_t port_base);
void RemoveSerialBackends();

// Register access as the station names it. Every MCR write is traced.
void WriteModemControl(std::uint16_t port_base, std::uint8_t value);
std::uint8_t ReadModemStatus(std::uint16_t port_base);

// How a sample's reads are made: in one call to the port's box (the default), or one
// call a read, the way the register is read on the hardware. Both give the same tally.
enum class SampleReads { InBulk, OneByOne };
void SetSampleReads(SampleReads reads);
SampleReads CurrentSampleReads();

}  // namespace quarne
