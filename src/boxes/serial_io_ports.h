#pragma once
// `io`: the UART's own registers at the legacy address of the COM port, for a PC with
// a 16550 there: the MCR written at base + 4, the MSR read at base + 6. The port
// instructions sit behind PortIo so the backend can be tested without the hardware.

#include <cstdint>
#include <memory>
#include <string>

#include "machine/serial_port.h"

namespace quarne {

constexpr std::uint16_t ModemControlOffset = 4;
constexpr std::uint16_t ModemStatusOffset = 6;

class PortIo {
 public:
  virtual ~PortIo() = default;
  // Access to the eight registers from `base`; false, with `reason` set, without it.
  virtual bool RequestAccess(std::uint16_t base, std::string& reason) = 0;
  virtual void Out(std::uint16_t address, std::uint8_t value) = 0;
  virtual std::uint8_t In(std::uint16_t address) = 0;
};

// ioperm, outb and inb; on a processor without I/O ports, access is always refused.
std::unique_ptr<PortIo> MachinePortIo();

class IoPortBackend final : public SerialPortBackend {
 public:
  IoPortBackend(std::unique_ptr<PortIo> io, std::uint16_t base);

  void WriteModemControl(std::uint8_t value) override;
  std::uint8_t ReadModemStatus() override;

 private:
  std::unique_ptr<PortIo> io_;
  std::uint16_t base_;
};

// The backend of COM `com_number` at its legacy base. Without access to the
// registers: one warning line on standard error, and a port with nothing behind it.
std::unique_ptr<SerialPortBackend> MakeIoPortBackend(int com_number,
                                                     std::unique_ptr<PortIo> io = MachinePortIo());

}  // namespace quarne
