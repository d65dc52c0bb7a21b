// The msr: reader on any file: the first two bytes say how many reads to take, the
// rest is the file. The counted reads must agree with as many single reads.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "boxes/serial_msr_file.h"
#include "host/headless_driver.h"
#include "machine/backend.h"

namespace {

const std::string& FilePath() {
  static const std::string path = [] {
    char name[] = "/tmp/quarne-msr-fuzz-XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) std::abort();
    ::close(fd);
    return std::string(name);
  }();
  return path;
}

void WriteFile(const std::uint8_t* data, std::size_t size) {
  std::FILE* file = std::fopen(FilePath().c_str(), "wb");
  if (file == nullptr) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) std::abort();
  std::fclose(file);
}

std::unique_ptr<quarne::SerialPortBackend> OpenPort(bool& empty) {
  std::string error;
  auto port = quarne::MakeMsrFileBackend(FilePath(), error);
  empty = port == nullptr;
  if (empty && error.find("no status byte") == std::string::npos) std::abort();
  return port;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const std::uint64_t reads = data[0] | (std::uint64_t{data[1]} << 8);
  WriteFile(data + 2, size - 2);
  quarne::InstallBackend(quarne::MakeHeadlessBackend({}));

  bool empty = false;
  auto counted = OpenPort(empty);
  if (empty != (size == 2)) std::abort();
  if (empty) return 0;
  auto single = OpenPort(empty);

  // A few single reads first, so the counted reads start inside the file.
  const std::uint64_t lead = data[0] % 7;
  for (std::uint64_t i = 0; i < lead; ++i)
    if (counted->ReadModemStatus() != single->ReadModemStatus()) std::abort();

  std::array<std::uint16_t, 256> tally{}, expected{};
  const std::uint64_t start_us = quarne::Backend().NowMicroseconds();
  counted->TallyModemStatus(reads, tally.data());
  if (quarne::Backend().NowMicroseconds() - start_us != reads * quarne::MsrFileReadCostUs) std::abort();
  for (std::uint64_t i = 0; i < reads; ++i) ++expected[single->ReadModemStatus()];
  if (tally != expected) std::abort();
  if (counted->ReadModemStatus() != single->ReadModemStatus()) std::abort();
  return 0;
}
