/*
 * MakeIoPortBackend has the PortIo grant the register range first, and only then builds an
 * IoPortBackend, whose reads and writes check nothing themselves. Each modem call becomes one port
 * access at a fixed offset from the base. A refusal ends in a substitute backend, so the caller
 * never gets null.
 */
#include "boxes/serial_io_ports.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#if (defined(__x86_64__) || defined(__i386__)) && __has_include(<sys/io.h>)
#include <sys/io.h>
#define QUARNE_HAS_PORT_IO 1
#else
#define QUARNE_HAS_PORT_IO 0
#endif

namespace quarne {

namespace {

constexpr unsigned long UartRegisterCount = 8;

class MachinePorts final : public PortIo {
 public:
  bool RequestAccess(std::uint16_t base, std::string& reason) override {
#if QUARNE_HAS_PORT_IO
    // Without this grant a port instruction in user mode faults. A base of 0x3F8 opens 0x3F8 to
    // 0x3FF, covering the MCR at 0x3FC and the MSR at 0x3FE.
    if (::ioperm(base, UartRegisterCount, 1) == 0) return true;
    reason = std::string("no access to the I/O ports (") + std::strerror(errno) + "; it needs root)";
    return false;
#else
    (void)base;
    reason = "this processor has no I/O ports";
    return false;
#endif
  }

  void Out(std::uint16_t address, std::uint8_t value) override {
#if QUARNE_HAS_PORT_IO
    ::outb(value, address);
#else
    (void)address;
    (void)value;
#endif
  }

  std::uint8_t In(std::uint16_t address) override {
#if QUARNE_HAS_PORT_IO
    return ::inb(address);
#else
    (void)address;
    return 0xFF;
#endif
  }
};

}  // namespace

std::unique_ptr<PortIo> MachinePortIo() { return std::make_unique<MachinePorts>(); }

IoPortBackend::IoPortBackend(std::unique_ptr<PortIo> io, std::uint16_t base)
    : io_(std::move(io)), base_(base) {}

void IoPortBackend::WriteModemControl(std::uint8_t value) {
  io_->Out(static_cast<std::uint16_t>(base_ + ModemControlOffset), value);
}

std::uint8_t IoPortBackend::ReadModemStatus() {
  return io_->In(static_cast<std::uint16_t>(base_ + ModemStatusOffset));
}

std::unique_ptr<SerialPortBackend> MakeIoPortBackend(int com_number, std::unique_ptr<PortIo> io) {
  const std::uint16_t base = BaseOfComNumber(com_number);
  std::string reason;
  // A base of 0 is caught before the request, so ports 0 to 7 are not asked for; its reason is
  // filled in below.
  if (base == 0 || !io->RequestAccess(base, reason)) {
    if (base == 0) reason = "no such COM port";
    std::fprintf(stderr, "quarne: COM%d: io at 0x%X: %s; the port answers as one with no interface\n",
                 com_number, base, reason.c_str());
    return std::make_unique<AbsentPortBackend>();
  }
  return std::make_unique<IoPortBackend>(std::move(io), base);
}

}  // namespace quarne
