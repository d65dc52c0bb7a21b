#pragma once
// The simulated interface box (`sim[:key=value,...]`): a model of the receiver's
// audio envelope turned into CTS pulses by a voltage-to-frequency converter, so a
// sample counts pulses over its reads exactly as it does with the real box.
//
// The envelope is a noise floor with a slow drift and a fast fluctuation (the
// counting noise of the samples), plus meteor echoes: a Poisson process whose
// hourly rate follows the daily meteor curve (highest near 06:00 local time, lowest
// near 18:00), each a fast rise and an exponential decay of 0.1 s to a few seconds,
// its peak from barely above the noise to well past saturation.
//
// The converter's edges are the whole counts of the rate's integral, and that
// integral is written in closed form: the drift as sines, the fluctuation as a
// small random warp of the floor's time (values at fixed nodes, straight between
// them), each echo as its own rise and decay. So the edges over any stretch are
// known at once, however many reads it holds. Counts are summed in fixed point,
// so the same moment gives the same count however it is reached.
//
// MCR 3 (DTR and RTS) powers the box; any other value, or none ever written, leaves
// it silent. A read costs `read-us` (virtual time headless, real time in the window)
// and gives 0x11 exactly when a rising edge has come since the previous read; after
// it, CTS reads high (0x10) for the reads within a pulse's width, then low (0x00).
// Reads that stop for longer than a fifth of a second do not replay the echoes
// that would have started meanwhile.
//
// With --trace every echo is logged when it starts as "sim-echo PEAK SECONDS": PEAK
// is the pulse rate at its top as a multiple of the noise floor's (a calibrated
// station shows the floor near 127, so a PEAK of 2 reaches the clamp at 255), SECONDS
// its decay time constant.

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boxes/interface_line.h"
#include "boxes/sim_random.h"
#include "machine/serial_port.h"

namespace quarne {

enum class SimSignal {
  Normal,
  Weak,  // the receiver's audio too faint for the calibration to find a level
  None,  // no box on the port: the lines stay low whatever is written
};

// The pulse rate at the noise floor for the default read cost of 1 us: about 12700
// reads then put the floor at 127, well under one pulse per two reads.
constexpr double DefaultSimFloorRateHz = 10000.0;

struct SimBoxSettings {
  std::uint64_t seed = 1;
  double echoes_per_hour = 40.0;  // the mean over a whole day
  SimSignal signal = SimSignal::Normal;
  std::uint32_t read_cost_us = 1;
  double floor_rate_hz = DefaultSimFloorRateHz;
};

// A saturated sky; much more makes a sample cost more than its own time, and at
// absurd rates the gap between echoes falls below the resolution of the box's clock.
constexpr double LargestEchoesPerHour = 20000.0;

// The keys after "sim:" (may be empty): seed=N, echoes=R (at most 20000), signal=normal|weak|none,
// read-us=X (whole microseconds), rate=HZ. Empty, with `error` set, for an unknown
// key or a value that does not parse.
std::optional<SimBoxSettings> ParseSimBoxSettings(std::string_view keys, std::string& error);

class SimBox final : public SerialPortBackend {
 public:
  explicit SimBox(const SimBoxSettings& settings);

  void WriteModemControl(std::uint8_t value) override;
  std::uint8_t ReadModemStatus() override;
  // The reads' edges and pulses counted from the integral at a few of them.
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override;

  bool powered() const { return line_.powered(); }

 private:
  struct Echo {
    double start_us = 0.0;
    double rise_us = 0.0;
    double peak_excess = 0.0;  // above the floor, as a multiple of the floor's rate
    double decay_us = 0.0;
    double end_us = 0.0;
    std::int64_t total_units = 0;  // its whole count, in fixed point, from end_us on
  };
  // The reads of one call: read i (from 1) at start_us + i * cost_us.
  struct ReadGrid {
    std::uint64_t start_us;
    std::uint64_t cost_us;
    std::uint64_t spent = 0;  // reads whose time the backend has been given
    std::uint64_t At(std::uint64_t i) const { return start_us + i * cost_us; }
  };

  void PowerOn(std::uint64_t now_us);
  void PowerOff();

  // One read at `read_us`, as ReadModemStatus makes it.
  std::uint8_t ReadAt(std::uint64_t read_us);
  void SpendReadsUpTo(ReadGrid& grid, std::uint64_t read) const;
  void TallyFromIntegral(ReadGrid& grid, std::uint64_t reads, std::uint16_t* tally);
  void TallyReadByRead(ReadGrid& grid, std::uint64_t reads, std::uint16_t* tally);
  // Every read of the grid sees at most one edge, and a pulse falls before the next.
  bool EdgesApartOnGrid(std::uint64_t cost_us) const;
  struct Look;
  struct ReadLook;
  // The first read after `below` up to `above` (which reaches it) whose integral
  // reaches `target_units`, with what was seen there.
  ReadLook FirstReadReaching(const ReadGrid& grid, std::int64_t target_units, std::uint64_t below,
                                  Look below_look, std::uint64_t above, Look above_look) const;

  // The rate's integral since power-on in fixed-point counts, and the rate itself.
  struct Look {
    std::int64_t units;
    double units_per_us;
    double echo_top_units_per_us = 0.0;  // the echoes' rate can only fall below this until the next one starts
  };
  struct ReadLook {
    std::uint64_t read;
    Look look;
  };
  Look LookAt(double time_us) const;
  Look FloorLook(double time_us) const;
  double WarpUs(double box_us, double& slope) const;
  double NoiseNode(std::int64_t node) const;
  Look EchoLook(const Echo& echo, double time_us) const;
  double HighestRatePerUs() const;
  double NextCheckAfter(std::uint64_t read_us, const Look& look) const;

  void RetireEndedEchoes(double time_us);
  void StartEchoesUpTo(double time_us);
  void StartNextEcho();
  void DropEchoesBefore(double time_us);
  void DrawNextEchoAfter(double time_us);
  double MeteorRatePerHourAt(double time_us) const;
  Echo DrawEcho(double start_us);

  static constexpr int FixedPointBits = 12;

  // The per-read state first: most reads only compare against next_check_us_.
  double next_check_us_;
  InterfaceLine line_;
  std::uint64_t last_read_us_ = 0;
  std::int64_t edges_seen_ = 0;
  std::uint32_t read_cost_us_;

  SimBoxSettings settings_;
  double floor_rate_hz_;  // after the signal setting
  double floor_counts_per_us_;
  double noise_node_us_;
  double noise_nodes_per_us_;
  double noise_warp_us_;
  std::uint64_t noise_key_;

  double power_on_us_ = 0.0;
  double power_on_local_seconds_ = 0.0;  // seconds since local midnight at power-on
  double drift_phases_[2] = {0.0, 0.0};  // in periods
  double warp_at_power_on_us_ = 0.0;
  double swing_at_power_on_us_[2] = {0.0, 0.0};
  // The two noise nodes around the last moment looked at: most looks fall between them.
  struct WarpNodes {
    std::int64_t node = std::numeric_limits<std::int64_t>::min();
    double here = 0.0, next = 0.0;
  };
  mutable WarpNodes warp_cache_;

  SimRandom echo_random_;
  double next_echo_us_ = 0.0;
  std::vector<Echo> echoes_;             // started and not yet ended, in start order
  std::int64_t ended_echo_units_ = 0;    // the whole counts of those that ended
};

}  // namespace quarne
