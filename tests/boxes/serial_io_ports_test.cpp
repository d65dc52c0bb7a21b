/*
 * Checks the backend that reaches a serial port's registers through port instructions, with a fake
 * PortIo that records each access. Access to the base address is requested when the backend is
 * made; if granted, control writes and status reads go to fixed offsets from that base. If it is
 * refused, the backend still exists but reads as an empty port and leaves the registers alone.
 */
#include "boxes/serial_io_ports.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarne {
namespace {

// The port instructions as a record: which base access was asked for, what was written
// where, what was read where. The test owns it, so it outlives a refused PortIo.
struct PortRecord {
  bool allowed = true;
  std::vector<std::uint16_t> access_asked;
  std::vector<std::pair<std::uint16_t, std::uint8_t>> outs;
  std::vector<std::uint16_t> ins;
};

struct FakePortIo final : PortIo {
  explicit FakePortIo(PortRecord& into) : record(into) {}
  // A reference, because the backend takes ownership of the fake and the test still needs the
  // record after it is gone.
  PortRecord& record;

  bool RequestAccess(std::uint16_t base, std::string& reason) override {
    record.access_asked.push_back(base);
    if (!record.allowed) reason = "Operation not permitted";
    return record.allowed;
  }
  void Out(std::uint16_t address, std::uint8_t value) override { record.outs.emplace_back(address, value); }
  std::uint8_t In(std::uint16_t address) override {
    record.ins.push_back(address);
    return 0x11;
  }
};

TEST(SerialIoPorts, TheMcrIsWrittenAtBasePlus4AndTheMsrReadAtBasePlus6) {
  PortRecord ports;
  auto backend = MakeIoPortBackend(2, std::make_unique<FakePortIo>(ports));
  // Port 2 has its base at 0x2F8, and access is asked for before any register is used.
  EXPECT_EQ(ports.access_asked, std::vector<std::uint16_t>{0x2F8});
  backend->WriteModemControl(3);
  EXPECT_EQ(backend->ReadModemStatus(), 0x11);
  backend->WriteModemControl(0);
  // 0x2F8 plus 4 is 0x2FC for both writes, and plus 6 is 0x2FE for the read.
  EXPECT_EQ(ports.outs, (std::vector<std::pair<std::uint16_t, std::uint8_t>>{{0x2FC, 3}, {0x2FC, 0}}));
  EXPECT_EQ(ports.ins, std::vector<std::uint16_t>{0x2FE});
}

TEST(SerialIoPorts, WithoutPermissionOneWarningAndAPortWithNothingBehindIt) {
  PortRecord ports;
  ports.allowed = false;
  ::testing::internal::CaptureStderr();
  auto backend = MakeIoPortBackend(1, std::make_unique<FakePortIo>(ports));
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("COM1"), std::string::npos) << warning;
  EXPECT_NE(warning.find("Operation not permitted"), std::string::npos) << warning;
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
  // Asked once, at port 1's base of 0x3F8, and not tried again.
  EXPECT_EQ(ports.access_asked, std::vector<std::uint16_t>{0x3F8});
  backend->WriteModemControl(3);
  EXPECT_EQ(backend->ReadModemStatus(), 0xFF);
  EXPECT_TRUE(ports.outs.empty() && ports.ins.empty()) << "the refused registers are never touched";
}

}  // namespace
}  // namespace quarne
