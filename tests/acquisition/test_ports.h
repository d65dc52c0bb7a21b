#pragma once
// Interface ports for the acquisition tests, each with a signal the test controls.

#include <cstdint>
#include <limits>
#include <vector>

#include "machine/backend.h"
#include "machine/serial_port.h"

namespace quarne::testing {

// A box whose pulses arrive at a steady share of the reads: 0x11 on every read where
// the running share crosses a whole count, else 0x10. Reads cost no time.
class PulseRatePort final : public SerialPortBackend {
 public:
  explicit PulseRatePort(double pulses_per_read) : pulses_per_read_(pulses_per_read) {}
  void WriteModemControl(std::uint8_t value) override { mcr_writes.push_back(value); }
  std::uint8_t ReadModemStatus() override {
    ++reads;
    charge_ += pulses_per_read_;
    if (charge_ < 1.0) return 0x10;
    charge_ -= 1.0;
    return 0x11;
  }

  std::vector<int> mcr_writes;
  long long reads = 0;

 private:
  double pulses_per_read_;
  double charge_ = 0.0;
};

// A box that gives each sample a chosen number of counted reads (the first reads of
// the sample), then 0x10. A sample starts at the first read after the virtual clock
// moved: reads cost nothing and every key test between two samples costs time.
// After the last scripted sample every sample gets `then_each`.
class ScriptedSamplesPort final : public SerialPortBackend {
 public:
  ScriptedSamplesPort(std::vector<int> samples, int then_each) : samples_(std::move(samples)), then_(then_each) {}
  void WriteModemControl(std::uint8_t value) override { mcr_writes.push_back(value); }
  std::uint8_t ReadModemStatus() override {
    const std::uint64_t now_us = Backend().NowMicroseconds();
    if (now_us != sample_started_us_) {
      sample_started_us_ = now_us;
      const std::size_t index = static_cast<std::size_t>(samples_begun++);
      counted_left_ = index < samples_.size() ? samples_[index] : then_;
    }
    if (counted_left_ <= 0) return 0x10;
    --counted_left_;
    return 0x11;
  }

  std::vector<int> mcr_writes;
  int samples_begun = 0;

 private:
  std::vector<int> samples_;
  int then_;
  std::uint64_t sample_started_us_ = std::numeric_limits<std::uint64_t>::max();
  int counted_left_ = 0;
};

}  // namespace quarne::testing
