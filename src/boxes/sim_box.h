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
// MCR 3 (DTR and RTS) powers the box; any other value, or none ever written, leaves
// it silent. A read costs `read-us` (virtual time headless, real time in the window)
// and gives 0x11 exactly when a rising edge has come since the previous read, else
// 0x10 while the pulse is still high and 0x00 after it.
//
// With --trace every echo is logged when it starts as "sim-echo PEAK SECONDS": PEAK
// is the pulse rate at its top as a multiple of the noise floor's (a calibrated
// station shows the floor near 127, so a PEAK of 2 reaches the clamp at 255), SECONDS
// its decay time constant.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "boxes/pulse_generator.h"
#include "machine/serial_port.h"
#include "boxes/sim_random.h"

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

// The keys after "sim:" (may be empty): seed=N, echoes=R, signal=normal|weak|none,
// read-us=X (whole microseconds), rate=HZ. Empty, with `error` set, for an unknown
// key or a value that does not parse.
std::optional<SimBoxSettings> ParseSimBoxSettings(std::string_view keys, std::string& error);

class SimBox final : public SerialPortBackend {
 public:
  explicit SimBox(const SimBoxSettings& settings);

  void WriteModemControl(std::uint8_t value) override;
  std::uint8_t ReadModemStatus() override;

  bool powered() const { return powered_; }

 private:
  struct Echo {
    double start_us = 0.0;
    double rise_us = 0.0;
    double peak_excess = 0.0;  // above the floor, as a multiple of the floor's rate
    double decay_us = 0.0;
    double end_us = 0.0;
  };
  static constexpr std::size_t MaxActiveEchoes = 8;

  void PowerOn(std::uint64_t now_us);
  void PowerOff();
  std::uint8_t TakeEdges(std::uint64_t now_us);
  void SkipTo(double time_us);
  double NextEdge();
  void StartSegment(double start_us);
  double EnvelopeAt(double time_us);
  double EchoExcessAt(double time_us) const;
  void StartDueEchoes(double time_us);
  void DrawNextEchoAfter(double time_us);
  double MeteorRatePerHourAt(double time_us) const;
  Echo DrawEcho(double start_us);

  // The per-read state, first, so a read touches one cache line.
  std::uint64_t next_edge_us_;
  std::uint64_t cts_falls_us_ = 0;
  std::uint32_t read_cost_us_;

  SimBoxSettings settings_;
  double floor_rate_hz_;  // after the signal setting
  double pulse_width_us_;
  double noise_segment_us_;
  bool powered_ = false;

  PulseGenerator generator_;
  double generator_us_ = 0.0;  // the converter has integrated up to here
  double segment_end_us_ = 0.0;
  double segment_rate_hz_ = 0.0;

  double power_on_us_ = 0.0;
  double power_on_local_seconds_ = 0.0;  // seconds since local midnight at power-on
  double drift_phases_[2] = {0.0, 0.0};

  SimRandom noise_random_;
  SimRandom echo_random_;
  double next_echo_us_ = 0.0;
  std::array<Echo, MaxActiveEchoes> active_echoes_{};
  std::size_t active_echo_count_ = 0;
};

}  // namespace quarne
