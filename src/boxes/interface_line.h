#pragma once
// The interface box's line as the UART sees it, one model for every box behind a
// port: the simulated box, and the sound box with the WAV, IQ and SDR feeds behind it.
// DTR and RTS together power the box. A rising CTS edge sets the UART's DCTS latch,
// which the next MSR read takes whatever the number of edges since the read before
// (0x11); CTS then stays high (0x10) for a pulse's width and reads low (0x00) after it.
// Times are whole microseconds of one clock, the box's own.

#include <cstdint>

namespace quarne {

constexpr std::uint8_t RisingEdgeStatus = 0x11;  // DCTS and CTS: the byte a sample counts
constexpr std::uint8_t CtsHighStatus = 0x10;
constexpr std::uint8_t QuietStatus = 0x00;
constexpr std::uint8_t PoweringLines = 0x03;  // DTR and RTS

// A pulse stays high this share of the floor's period: short enough that even a
// saturating echo's pulses fall between two rises.
constexpr double PulseWidthShare = 0.1;

// A pulse's width at this floor rate, rounded up to the whole microsecond: a read at
// t sees CTS high exactly while t is before the edge plus the true width.
std::uint64_t PulseWidthUs(double floor_rate_hz);

class InterfaceLine {
 public:
  explicit InterfaceLine(double floor_rate_hz) : pulse_width_us_(PulseWidthUs(floor_rate_hz)) {}

  static bool Powering(std::uint8_t modem_control) { return (modem_control & PoweringLines) == PoweringLines; }

  // True when the power changes; CTS is then low.
  bool SetPower(bool on) {
    if (on == powered_) return false;
    powered_ = on;
    cts_falls_us_ = 0;
    return true;
  }
  bool powered() const { return powered_; }

  // A read at `read_us` that takes no new edge.
  std::uint8_t StatusAt(std::uint64_t read_us) const {
    return read_us < cts_falls_us_ ? CtsHighStatus : QuietStatus;
  }
  // A read that takes the latch of one or more edges, the latest at `edge_us`.
  std::uint8_t TakeRisingEdge(std::uint64_t edge_us) {
    cts_falls_us_ = edge_us + pulse_width_us_;
    return RisingEdgeStatus;
  }

  // The reads after an edge's own, `cost_us` apart, that still see its pulse high.
  std::uint64_t HighReadsAfterEdge(std::uint64_t cost_us) const { return (pulse_width_us_ - 1) / cost_us; }
  // Of `reads` reads `cost_us` apart from `first_read_us` on, taking no new edge,
  // those that still see the last pulse high.
  std::uint64_t HighReadsFrom(std::uint64_t first_read_us, std::uint64_t cost_us, std::uint64_t reads) const;

  // A bulk read's statuses into the tally: `reads` in all, of which `edge_reads` took
  // an edge and `high_reads` saw CTS high without one.
  static void Tally(std::uint64_t reads, std::uint64_t edge_reads, std::uint64_t high_reads, std::uint16_t* tally);

 private:
  std::uint64_t cts_falls_us_ = 0;
  std::uint64_t pulse_width_us_;
  bool powered_ = false;
};

}  // namespace quarne
