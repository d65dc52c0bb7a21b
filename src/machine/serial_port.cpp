/*
 * Maps port base addresses to the four COM slots and passes modem control and status calls to the
 * backend in the slot. An unknown base or an empty slot leads to one shared absent port, so
 * callers always get a backend and need no null check.
 */
#include "machine/serial_port.h"

#include <array>
#include <string>

#include "machine/trace.h"

namespace quarne {

namespace {
constexpr std::array<std::uint16_t, 4> ComBases = {Com1Base, Com2Base, Com3Base, Com4Base};

std::array<std::unique_ptr<SerialPortBackend>, 4> port_backends;
AbsentPortBackend absent_port;
SampleReads sample_reads = SampleReads::InBulk;
}  // namespace

int ComNumberOfBase(std::uint16_t port_base) {
  for (std::size_t i = 0; i < ComBases.size(); ++i)
    if (ComBases[i] == port_base) return static_cast<int>(i) + 1;
  // 0 means no COM port has this base; real numbers start at 1, so index 0 gives COM 1.
  return 0;
}

std::uint16_t BaseOfComNumber(int com_number) {
  if (com_number < 1 || com_number > 4) return 0;
  return ComBases[static_cast<std::size_t>(com_number - 1)];
}

void InstallSerialBackend(int com_number, std::unique_ptr<SerialPortBackend> backend) {
  if (com_number < 1 || com_number > 4) return;
  // The slot takes ownership and destroys the backend it held before; a null pointer empties it.
  port_backends[static_cast<std::size_t>(com_number - 1)] = std::move(backend);
}

// The reference stays good only until that slot is replaced or removed, so look it up again rather
// than keep it.
SerialPortBackend& SerialBackendAt(std::uint16_t port_base) {
  const int com_number = ComNumberOfBase(port_base);
  if (com_number == 0) return absent_port;
  SerialPortBackend* backend = port_backends[static_cast<std::size_t>(com_number - 1)].get();
  return backend != nullptr ? *backend : absent_port;
}

void RemoveSerialBackends() {
  for (auto& backend : port_backends) backend.reset();
}

void WriteModemControl(std::uint16_t port_base, std::uint8_t value) {
  if (TraceOpen()) TraceEvent("mcr " + std::to_string(port_base) + " " + std::to_string(value));
  SerialBackendAt(port_base).WriteModemControl(value);
}

std::uint8_t ReadModemStatus(std::uint16_t port_base) {
  return SerialBackendAt(port_base).ReadModemStatus();
}

void SetSampleReads(SampleReads reads) { sample_reads = reads; }
SampleReads CurrentSampleReads() { return sample_reads; }

}  // namespace quarne
