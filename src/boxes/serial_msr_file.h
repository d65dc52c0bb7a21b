#pragma once
// `msr:FILE`: the status bytes of FILE replayed, one per Modem Status Register read,
// from the start again after the last. Each read costs 1 us of the backend's time;
// MCR writes only reach the trace (the common register layer writes it). For exact
// tests of the sampling and the calibration.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "machine/serial_port.h"

namespace quarne {

constexpr std::uint32_t MsrFileReadCostUs = 1;

class MsrFilePort final : public SerialPortBackend {
 public:
  // `status_bytes` must not be empty.
  explicit MsrFilePort(std::string status_bytes);

  void WriteModemControl(std::uint8_t) override {}
  std::uint8_t ReadModemStatus() override;
  // Whole passes over the file from its byte counts, the rest byte by byte.
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override;

 private:
  std::string bytes_;
  std::array<std::uint64_t, 256> counts_per_pass_{};
  std::size_t next_ = 0;
};

// The most status bytes an msr: file holds: the reads of a block of 255 samples at
// the 60000 reads a sample takes at most, after which the replay starts again.
constexpr std::size_t LargestMsrFileBytes = 60000u * 255u;
constexpr const char* MsrFileLargestIs = "a block of 255 samples at 60000 reads each takes";

// Empty, with `error` set, when FILE is not a regular file, cannot be read, holds no
// byte or more than LargestMsrFileBytes.
std::unique_ptr<SerialPortBackend> MakeMsrFileBackend(const std::string& path, std::string& error);

}  // namespace quarne
