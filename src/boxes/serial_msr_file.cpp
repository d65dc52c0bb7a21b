/*
 * Replays a loaded byte string as modem status reads. The constructor counts how often each byte
 * value occurs; single reads and bulk tallies then advance one shared cursor, so they can be mixed
 * and each continues where the other stopped.
 */
#include "boxes/serial_msr_file.h"

#include <optional>
#include <utility>

#include "machine/backend.h"
#include "machine/input_file.h"

namespace quarne {

MsrFilePort::MsrFilePort(std::string status_bytes) : bytes_(std::move(status_bytes)) {
  // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
  for (const char byte : bytes_) ++counts_per_pass_[static_cast<std::uint8_t>(byte)];
}

std::uint8_t MsrFilePort::ReadModemStatus() {
  Backend().SpendMicroseconds(MsrFileReadCostUs);
  const auto status = static_cast<std::uint8_t>(bytes_[next_]);
  // Wrapping at once keeps next_ a valid index between calls.
  if (++next_ == bytes_.size()) next_ = 0;
  return status;
}

void MsrFilePort::TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) {
  Backend().SpendMicroseconds(reads * MsrFileReadCostUs);
  auto read_one = [&] {
    ++tally[static_cast<std::uint8_t>(bytes_[next_])];
    if (++next_ == bytes_.size()) next_ = 0;
  };
  const std::uint64_t length = bytes_.size();
  // Up to the file's start, then whole passes, then the rest.
  for (; reads > 0 && next_ != 0; --reads) read_one();
  const std::uint64_t passes = reads / length;
  if (passes > 0) {
    for (std::size_t value = 0; value < counts_per_pass_.size(); ++value) {
      AddToTally(tally[value], counts_per_pass_[value] * passes);
    }
  }
  for (std::uint64_t rest = reads % length; rest > 0; --rest) read_one();
}

std::unique_ptr<SerialPortBackend> MakeMsrFileBackend(const std::string& path, std::string& error) {
  std::string problem;
  std::optional<std::string> bytes = ReadRegularFile(path, LargestMsrFileBytes, MsrFileLargestIs, problem);
  if (!bytes) {
    error = "cannot read " + path + ": " + problem;
    return nullptr;
  }
  // An empty string would make the port index past its bytes and divide by a zero length.
  if (bytes->empty()) {
    error = path + " holds no status byte";
    return nullptr;
  }
  return std::make_unique<MsrFilePort>(std::move(*bytes));
}

}  // namespace quarne
