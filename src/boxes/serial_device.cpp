#include "boxes/serial_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "machine/backend.h"

namespace quarne {

namespace {

constexpr std::uint8_t DeltaCts = 0x01, DeltaDsr = 0x02, TrailingEdgeRing = 0x04, DeltaCarrier = 0x08;
constexpr std::uint8_t CtsBit = 0x10, DsrBit = 0x20, RingBit = 0x40, CarrierBit = 0x80;
constexpr std::uint8_t NoDeviceStatus = 0xFF;  // what a port with nothing behind it reads
constexpr std::uint8_t CountedStatus = DeltaCts | CtsBit;  // a fresh rising edge, the one byte a sample counts

class DeviceModemLines final : public ModemLines {
 public:
  explicit DeviceModemLines(int fd) : fd_(fd) {}
  ~DeviceModemLines() override { ::close(fd_); }
  DeviceModemLines(const DeviceModemLines&) = delete;
  DeviceModemLines& operator=(const DeviceModemLines&) = delete;

  bool Raise(int tiocm_lines) override { return ::ioctl(fd_, TIOCMBIS, &tiocm_lines) == 0; }
  bool Drop(int tiocm_lines) override { return ::ioctl(fd_, TIOCMBIC, &tiocm_lines) == 0; }

  std::optional<int> Levels() override {
    int levels = 0;
    if (::ioctl(fd_, TIOCMGET, &levels) != 0) return std::nullopt;
    return levels;
  }

  std::optional<ModemLineCounts> Counts() override {
    serial_icounter_struct counters{};
    if (::ioctl(fd_, TIOCGICOUNT, &counters) != 0) return std::nullopt;
    return ModemLineCounts{counters.cts, counters.dsr, counters.rng, counters.dcd};
  }

 private:
  int fd_;
};

bool Moved(int now, int before) { return now != before; }

std::uint8_t LevelBits(int levels) {
  std::uint8_t status = 0;
  if (levels & TIOCM_CTS) status |= CtsBit;
  if (levels & TIOCM_DSR) status |= DsrBit;
  if (levels & TIOCM_RNG) status |= RingBit;
  if (levels & TIOCM_CAR) status |= CarrierBit;
  return status;
}

// How far a driver's counter moved; a counter that went back (reset) moved by nothing.
std::int64_t CounterAdvance(int now, int before) {
  const auto advance =
      static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(before));
  return advance < 0 ? 0 : advance;
}

}  // namespace

std::unique_ptr<ModemLines> OpenModemLines(const std::string& path, std::string& reason) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  auto lines = std::make_unique<DeviceModemLines>(fd);
  if (!lines->Levels()) {
    reason = std::string("not a serial port (") + std::strerror(errno) + ")";
    return nullptr;
  }
  return lines;
}

std::uint8_t ModemStatusFrom(int levels, const std::optional<ModemLineCounts>& counts,
                             const ModemLineMemory& before) {
  std::uint8_t status = LevelBits(levels);
  if (counts && before.counts) {
    // A counter that moved sets its delta bit, as the UART's latch does, so a pulse
    // that came and went between two reads is still seen.
    if (Moved(counts->cts, before.counts->cts)) status |= DeltaCts;
    if (Moved(counts->dsr, before.counts->dsr)) status |= DeltaDsr;
    if (Moved(counts->ring, before.counts->ring)) status |= TrailingEdgeRing;
    if (Moved(counts->carrier, before.counts->carrier)) status |= DeltaCarrier;
    return status;
  }
  const int changed = levels ^ before.levels;
  if (changed & TIOCM_CTS) status |= DeltaCts;
  if (changed & TIOCM_DSR) status |= DeltaDsr;
  if ((before.levels & TIOCM_RNG) && !(levels & TIOCM_RNG)) status |= TrailingEdgeRing;
  if (changed & TIOCM_CAR) status |= DeltaCarrier;
  return status;
}

SerialDevicePort::SerialDevicePort(std::unique_ptr<ModemLines> lines, std::string name)
    : lines_(std::move(lines)), name_(std::move(name)) {
  memory_.levels = lines_->Levels().value_or(0);
  memory_.counts = lines_->Counts();
  counters_usable_ = memory_.counts.has_value();
}

void SerialDevicePort::WriteModemControl(std::uint8_t value) {
  const int raised = ((value & 0x01) ? TIOCM_DTR : 0) | ((value & 0x02) ? TIOCM_RTS : 0);
  const int dropped = (TIOCM_DTR | TIOCM_RTS) & ~raised;
  if (raised != 0) lines_->Raise(raised);
  if (dropped != 0) lines_->Drop(dropped);
}

void SerialDevicePort::CountersLost() {
  if (!counters_usable_) return;
  counters_usable_ = false;
  std::fprintf(stderr, "quarne: %s: the driver stopped counting the CTS pulses; polling the lines\n",
               name_.c_str());
}

std::uint8_t SerialDevicePort::ReadModemStatus() {
  Backend().SpendMicroseconds(SerialDeviceReadCostUs);
  const std::optional<int> levels = lines_->Levels();
  if (!levels) {
    if (!failure_reported_) {
      std::fprintf(stderr, "quarne: %s stopped answering (%s); its port reads as empty\n", name_.c_str(),
                   std::strerror(errno));
      failure_reported_ = true;
    }
    return NoDeviceStatus;
  }
  std::optional<ModemLineCounts> counts;
  if (counters_usable_) {
    counts = lines_->Counts();
    // A driver that lost its counters mid-way: levels from here on.
    if (!counts) CountersLost();
  }
  const std::uint8_t status = ModemStatusFrom(*levels, counts, memory_);
  memory_.levels = *levels;
  memory_.counts = counts;
  return status;
}

// The count is the driver's: its interrupt counts every CTS transition, so the sample
// sleeps through its time instead of spinning on ioctls. The span's rising edges follow
// from the transitions and the CTS level at both ends. Each stands for one 0x11 read,
// which assumes at most one rise a read: true while reads are faster than the box's
// pulses. The other reads show the end's levels without delta bits; only 0x11 counts.
void SerialDevicePort::TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) {
  if (reads == 0) return;
  std::optional<int> start_levels;
  std::optional<ModemLineCounts> start_counts;
  if (counters_usable_) {
    start_levels = lines_->Levels();
    if (start_levels) start_counts = lines_->Counts();
  }
  // The polling loop's reads notice a driver that refused the counters.
  if (!start_counts) {
    SerialPortBackend::TallyModemStatus(reads, tally);
    return;
  }
  Backend().SpendMicroseconds(reads * SerialDeviceReadCostUs);
  const std::optional<int> end_levels = lines_->Levels();
  const std::optional<ModemLineCounts> end_counts = end_levels ? lines_->Counts() : std::nullopt;
  if (!end_counts) {
    // Nothing tells what the span held: the sample is polled again, read by read.
    if (end_levels) CountersLost();
    SerialPortBackend::TallyModemStatus(reads, tally);
    return;
  }
  const std::int64_t start_high = (*start_levels & TIOCM_CTS) ? 1 : 0;
  const std::int64_t end_high = (*end_levels & TIOCM_CTS) ? 1 : 0;
  const std::int64_t transitions = CounterAdvance(end_counts->cts, start_counts->cts);
  const std::int64_t rises_seen = std::max<std::int64_t>((transitions + end_high - start_high) / 2, 0);
  const std::uint64_t rises = std::min(static_cast<std::uint64_t>(rises_seen), reads);
  const std::uint8_t levels_status = LevelBits(*end_levels);
  AddToTally(tally[CountedStatus | (levels_status & (DsrBit | RingBit | CarrierBit))], rises);
  AddToTally(tally[levels_status], reads - rises);
  memory_.levels = *end_levels;
  memory_.counts = end_counts;
}

namespace {

// Opens the device at the port's first use: opening a tty raises DTR and RTS, which
// would power a box on a port the station has not chosen, and a PC without serial
// ports should hear about the one it uses only.
class DeviceOpenedOnFirstUse final : public SerialPortBackend {
 public:
  DeviceOpenedOnFirstUse(int com_number, std::string path, ModemLinesOpener open)
      : com_number_(com_number), path_(std::move(path)), open_(std::move(open)) {}

  void WriteModemControl(std::uint8_t value) override { Port().WriteModemControl(value); }
  std::uint8_t ReadModemStatus() override { return Port().ReadModemStatus(); }
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override {
    Port().TallyModemStatus(reads, tally);
  }

 private:
  SerialPortBackend& Port() {
    if (!port_) port_ = OpenNow();
    return *port_;
  }

  std::unique_ptr<SerialPortBackend> OpenNow() const {
    std::string reason;
    auto lines = open_(path_, reason);
    if (!lines) {
      std::fprintf(stderr, "quarne: COM%d: cannot open %s: %s; the port answers as one with no interface\n",
                   com_number_, path_.c_str(), reason.c_str());
      return std::make_unique<AbsentPortBackend>();
    }
    const std::string name = "COM" + std::to_string(com_number_) + " (" + path_ + ")";
    auto port = std::make_unique<SerialDevicePort>(std::move(lines), name);
    std::fprintf(stderr, "quarne: %s: %s\n", name.c_str(),
                 port->CountsPulses() ? "CTS pulses counted by the driver"
                                      : "the driver keeps no pulse count; polling the lines");
    return port;
  }

  int com_number_;
  std::string path_;
  ModemLinesOpener open_;
  std::unique_ptr<SerialPortBackend> port_;
};

}  // namespace

std::unique_ptr<SerialPortBackend> MakeSerialDeviceBackend(int com_number, const std::string& path,
                                                           ModemLinesOpener open) {
  return std::make_unique<DeviceOpenedOnFirstUse>(com_number, path, std::move(open));
}

}  // namespace quarne
