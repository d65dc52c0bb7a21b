#include "boxes/serial_device.h"

#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "support/test_support.h"

namespace quarne {
namespace {

// A device whose line levels and transition counters the test sets, and which
// records the lines raised and dropped.
struct FakeLines final : ModemLines {
  int levels = 0;
  std::optional<ModemLineCounts> counts = ModemLineCounts{};
  bool levels_fail = false;
  std::vector<std::string> calls;

  bool Raise(int lines) override {
    calls.push_back("raise " + std::to_string(lines));
    return true;
  }
  bool Drop(int lines) override {
    calls.push_back("drop " + std::to_string(lines));
    return true;
  }
  std::optional<int> Levels() override {
    if (levels_fail) return std::nullopt;
    return levels;
  }
  std::optional<ModemLineCounts> Counts() override { return counts; }
};

struct DeviceFixture : ::testing::Test {
  void Open(bool with_counters) {
    auto lines = std::make_unique<FakeLines>();
    if (!with_counters) lines->counts.reset();
    fake = lines.get();
    port = std::make_unique<SerialDevicePort>(std::move(lines));
  }
  FakeLines* fake = nullptr;
  std::unique_ptr<SerialDevicePort> port;
};

TEST_F(DeviceFixture, Mcr3RaisesDtrAndRtsAndMcr0DropsThem) {
  Open(true);
  port->WriteModemControl(3);
  port->WriteModemControl(0);
  port->WriteModemControl(1);
  const std::string both = std::to_string(TIOCM_DTR | TIOCM_RTS);
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"raise " + both, "drop " + both,
                                                   "raise " + std::to_string(TIOCM_DTR),
                                                   "drop " + std::to_string(TIOCM_RTS)}));
}

TEST_F(DeviceFixture, LevelsGiveTheUpperFourBits) {
  Open(true);
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x10) << "no counter moved: no delta bit";
  fake->levels = TIOCM_DSR | TIOCM_RNG | TIOCM_CAR;
  EXPECT_EQ(port->ReadModemStatus(), 0xE0);
}

TEST_F(DeviceFixture, ACtsCounterThatMovedSetsDctsEvenWhenThePulseIsOver) {
  Open(true);
  fake->levels = TIOCM_CTS;
  fake->counts->cts = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x11) << "a rising edge since the last read: counted";
  EXPECT_EQ(port->ReadModemStatus(), 0x10) << "reading clears the delta";
  fake->levels = 0;
  fake->counts->cts = 3;
  EXPECT_EQ(port->ReadModemStatus(), 0x01) << "it came and went between two reads: latched, not counted";
  fake->counts->cts = 5;
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x11);
}

TEST_F(DeviceFixture, EachCounterSetsItsOwnDeltaBit) {
  Open(true);
  fake->counts->dsr = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x02);
  fake->counts->ring = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x04);
  fake->counts->carrier = 1;
  EXPECT_EQ(port->ReadModemStatus(), 0x08);
  fake->levels = TIOCM_CTS | TIOCM_DSR;
  fake->counts = ModemLineCounts{2, 2, 1, 1};
  EXPECT_EQ(port->ReadModemStatus(), 0x33) << "CTS with DSR's change is not the counted byte";
}

TEST_F(DeviceFixture, WithoutCountersDeltasComeFromLevelChanges) {
  Open(false);
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x11) << "CTS rose since the reference taken at open";
  EXPECT_EQ(port->ReadModemStatus(), 0x10);
  fake->levels = 0;
  EXPECT_EQ(port->ReadModemStatus(), 0x01) << "a fall is a change too";
  fake->levels = TIOCM_RNG;
  EXPECT_EQ(port->ReadModemStatus(), 0x40) << "a rising ring is no trailing edge";
  fake->levels = TIOCM_DSR | TIOCM_CAR;
  EXPECT_EQ(port->ReadModemStatus(), 0xA0 | 0x02 | 0x04 | 0x08) << "ring fell, DSR and DCD changed";
}

TEST_F(DeviceFixture, CountersThatStopAnsweringFallBackToLevels) {
  Open(true);
  fake->counts.reset();
  fake->levels = TIOCM_CTS;
  EXPECT_EQ(port->ReadModemStatus(), 0x11);
  EXPECT_EQ(port->ReadModemStatus(), 0x10);
}

TEST_F(DeviceFixture, ADeviceThatStopsAnsweringReadsAsAnEmptyPort) {
  Open(true);
  fake->levels_fail = true;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(port->ReadModemStatus(), 0xFF);
  EXPECT_EQ(port->ReadModemStatus(), 0xFF);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << "one line, not one a read: " << warning;
}

TEST(SerialDevice, ADeviceThatCannotBeOpenedWarnsOnceAtFirstUseAndReadsNeverCount) {
  testing::FreshHeadlessMachine();
  testing::TempFolder folder;
  const std::string path = (folder / "ttyS9").string();
  ::testing::internal::CaptureStderr();
  std::unique_ptr<SerialPortBackend> backend = MakeSerialDeviceBackend(1, path);
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "a port not yet used is not opened";
  ::testing::internal::CaptureStderr();
  backend->WriteModemControl(3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(backend->ReadModemStatus(), 0xFF);
  const std::string warning = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(warning.find("COM1"), std::string::npos) << warning;
  EXPECT_NE(warning.find(path), std::string::npos) << warning;
  EXPECT_NE(warning.find("No such file or directory"), std::string::npos) << warning;
  EXPECT_EQ(std::count(warning.begin(), warning.end(), '\n'), 1) << warning;
}

TEST(SerialDevice, AFileThatIsNoSerialPortIsRefusedWithItsReason) {
  testing::TempFolder folder;
  testing::WriteFile(folder / "plain", "x");
  std::string reason;
  EXPECT_EQ(OpenModemLines((folder / "plain").string(), reason), nullptr);
  EXPECT_NE(reason.find("not a serial port"), std::string::npos) << reason;
}

}  // namespace
}  // namespace quarne
