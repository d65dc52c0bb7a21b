#pragma once
// A serial device (/dev/ttyS0, /dev/ttyUSB0, ...) as the interface's port: MCR writes
// become DTR and RTS through the modem-line ioctls, and an MSR read is built from the
// line levels and the driver's transition counters, as the UART's own register would
// show them. The ioctls sit behind ModemLines so the synthesis can be tested with a
// fake device. Each read costs SerialDeviceReadCostUs of the backend's time, so that
// headless the virtual clock moves with the reads as it does in the window.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "machine/serial_port.h"

namespace quarne {

constexpr std::uint32_t SerialDeviceReadCostUs = 1;

// How often each input line has changed, as the driver counts it (TIOCGICOUNT);
// `ring` counts the ring indicator's trailing edges.
struct ModemLineCounts {
  int cts = 0, dsr = 0, ring = 0, carrier = 0;
  friend bool operator==(const ModemLineCounts&, const ModemLineCounts&) = default;
};

// The modem-line ioctls of one open device. Line masks are TIOCM_* bits.
class ModemLines {
 public:
  virtual ~ModemLines() = default;
  virtual bool Raise(int tiocm_lines) = 0;  // TIOCMBIS
  virtual bool Drop(int tiocm_lines) = 0;   // TIOCMBIC
  virtual std::optional<int> Levels() = 0;  // TIOCMGET; nothing when it fails
  // TIOCGICOUNT; nothing when the driver keeps no counters or the call fails.
  virtual std::optional<ModemLineCounts> Counts() = 0;
};

// Opens `path` with O_RDWR, O_NOCTTY and O_NONBLOCK. Empty, with `reason` set, when it
// cannot be opened or is no serial port.
std::unique_ptr<ModemLines> OpenModemLines(const std::string& path, std::string& reason);

// What the previous read saw, against which the delta bits are set.
struct ModemLineMemory {
  int levels = 0;                         // TIOCM_* bits
  std::optional<ModemLineCounts> counts;  // nothing: deltas come from level changes
};

// The MSR byte for the lines now: CTS bit 4, DSR 5, RI 6, DCD 7; DCTS, DDSR and DDCD
// when that line's counter moved since `before` (or, without counters, its level
// changed), TERI when the ring counter moved (or RI went from high to low).
std::uint8_t ModemStatusFrom(int levels, const std::optional<ModemLineCounts>& counts,
                             const ModemLineMemory& before);

class SerialDevicePort final : public SerialPortBackend {
 public:
  // Takes the lines as they are now as the first read's reference. `name` is how the
  // port's warnings name it ("COM1 (/dev/ttyUSB0)").
  explicit SerialDevicePort(std::unique_ptr<ModemLines> lines, std::string name = "the serial device");

  // Bit 0 sets or clears DTR, bit 1 RTS; the other bits have no line here.
  void WriteModemControl(std::uint8_t value) override;
  std::uint8_t ReadModemStatus() override;
  // Where the driver counts CTS transitions: the counters and levels at both ends of
  // the sample, its whole time spent in one call between them (a sleep in the window,
  // a jump headless), the rising edges in between tallied as 0x11 reads and the rest
  // as the lines' levels at the end. Elsewhere, one read after another.
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override;

  // Whether samples are answered from the driver's counters (until the driver refuses them).
  bool CountsPulses() const { return counters_usable_; }

 private:
  void CountersLost();

  std::unique_ptr<ModemLines> lines_;
  std::string name_;
  ModemLineMemory memory_;
  bool counters_usable_ = true;
  bool failure_reported_ = false;
};

using ModemLinesOpener = std::function<std::unique_ptr<ModemLines>(const std::string& path, std::string& reason)>;

// The backend of a device path, opened at the port's first use with `open`. A device
// that cannot be opened then gives one warning line on standard error naming it and
// the reason, and a port with nothing behind it; one that opens gives one line saying
// whether the driver counts the pulses or the lines are polled.
std::unique_ptr<SerialPortBackend> MakeSerialDeviceBackend(int com_number, const std::string& path,
                                                           ModemLinesOpener open = OpenModemLines);

}  // namespace quarne
