#include "machine/serial_port.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/test_support.h"

namespace quarne {
namespace {

struct RecordingPort final : SerialPortBackend {
  std::vector<int>* writes;
  std::uint8_t status;
  RecordingPort(std::vector<int>* w, std::uint8_t s) : writes(w), status(s) {}
  void WriteModemControl(std::uint8_t value) override { writes->push_back(value); }
  std::uint8_t ReadModemStatus() override { return status; }
};

TEST(SerialPort, ComNumbersAndBasesMatchBothWays) {
  const std::uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(BaseOfComNumber(n), bases[n - 1]);
    EXPECT_EQ(ComNumberOfBase(bases[n - 1]), n);
  }
  EXPECT_EQ(ComNumberOfBase(0), 0);
  EXPECT_EQ(ComNumberOfBase(0x3F9), 0);
  EXPECT_EQ(BaseOfComNumber(0), 0);
  EXPECT_EQ(BaseOfComNumber(5), 0);
}

TEST(SerialPort, EachBaseReachesItsOwnBackendAndOthersTheAbsentPort) {
  testing::FreshHeadlessMachine();
  std::vector<int> com2_writes;
  InstallSerialBackend(2, std::make_unique<RecordingPort>(&com2_writes, 0x11));
  WriteModemControl(Com2Base, 3);
  WriteModemControl(Com1Base, 3);
  EXPECT_EQ(com2_writes, std::vector<int>{3});
  EXPECT_EQ(ReadModemStatus(Com2Base), 0x11);
  EXPECT_EQ(ReadModemStatus(Com1Base), 0xFF) << "no backend installed";
  EXPECT_EQ(ReadModemStatus(0), 0xFF) << "no port chosen";
  EXPECT_EQ(&SerialBackendAt(Com2Base), &SerialBackendAt(Com2Base));
  RemoveSerialBackends();
  EXPECT_EQ(ReadModemStatus(Com2Base), 0xFF);
}

}  // namespace
}  // namespace quarne
