#include "boxes/serial_msr_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "machine/backend.h"

namespace quarne {

MsrFilePort::MsrFilePort(std::string status_bytes) : bytes_(std::move(status_bytes)) {}

std::uint8_t MsrFilePort::ReadModemStatus() {
  Backend().SpendMicroseconds(MsrFileReadCostUs);
  const auto status = static_cast<std::uint8_t>(bytes_[next_]);
  if (++next_ == bytes_.size()) next_ = 0;
  return status;
}

std::unique_ptr<SerialPortBackend> MakeMsrFileBackend(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (bytes.str().empty()) {
    error = path + " holds no status byte";
    return nullptr;
  }
  return std::make_unique<MsrFilePort>(bytes.str());
}

}  // namespace quarne
