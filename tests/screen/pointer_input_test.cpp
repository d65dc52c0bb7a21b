#include "screen/pointer_input.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "machine/backend.h"
#include "machine/pointer_driver.h"
#include "machine/trace.h"
#include "support/test_support.h"
#include "control/station_state.h"

namespace quarne {
namespace {

class PointerInput : public ::testing::Test {
 protected:
  void SetUp() override { testing::FreshHeadlessMachine(); }
  StationState state;
};

TEST_F(PointerInput, PollStoresPositionAndTheWholeButtonMask) {
  testing::QueueScriptForTest("0 move 123 234\n0 buttons 6");
  PollPointer(state.input);
  EXPECT_EQ(state.input.PointerState.x, 123);
  EXPECT_EQ(state.input.PointerState.y, 234);
  EXPECT_EQ(state.input.PointerState.buttons, 6);
}

TEST_F(PointerInput, HidingTwiceAndShowingOnceLeavesThePointerHidden) {
  ShowPointer();
  ASSERT_TRUE(PointerVisible());
  HidePointer();
  HidePointer();
  ShowPointer();
  EXPECT_FALSE(PointerVisible());
  ShowPointer();
  EXPECT_TRUE(PointerVisible());
}

TEST_F(PointerInput, PlaceMovesThePointerToPointerState) {
  state.input.PointerState.x = 320;
  state.input.PointerState.y = 300;
  PlacePointer(state.input);
  StationState polled;
  PollPointer(polled.input);
  EXPECT_EQ(polled.input.PointerState.x, 320);
  EXPECT_EQ(polled.input.PointerState.y, 300);
}

// Records the sound and delay calls it serves, in order.
class RecordingBackend final : public PlatformBackend {
 public:
  explicit RecordingBackend(std::vector<std::string>& log) : log_(log) {}
  void OnServiceCall(ServiceCall) override {}
  void WaitForInput() override {}
  void Delay(std::uint32_t ms) override { log_.push_back("delay " + std::to_string(ms)); }
  std::uint64_t NowMicroseconds() override { return 0; }
  void SpendMicroseconds(std::uint64_t) override {}
  WallClockInstant WallClock() override { return {}; }
  void Sound(unsigned hz) override { log_.push_back("sound " + std::to_string(hz)); }
  void NoSound() override { log_.push_back("nosound"); }
  void PointerVisibilityChanged(bool) override {}
  void PointerPlaced(int, int) override {}
  void GraphicsClosed() override {}

 private:
  std::vector<std::string>& log_;
};

TEST_F(PointerInput, AlertBeepSounds1000HzFor150ms) {
  std::vector<std::string> log;
  InstallBackend(std::make_unique<RecordingBackend>(log));
  AlertBeep();
  EXPECT_EQ(log, (std::vector<std::string>{"sound 1000", "delay 150", "nosound"}));
  testing::FreshHeadlessMachine();
}

TEST_F(PointerInput, AlertBeepTakes150msOfVirtualTimeAndIsTraced) {
  testing::TempFolder folder;
  const std::string trace_path = (folder / "trace.txt").string();
  OpenTrace(trace_path.c_str());
  const std::uint64_t before = testing::VirtualMicroseconds();
  AlertBeep();
  const std::uint64_t after = testing::VirtualMicroseconds();
  CloseTrace();
  EXPECT_EQ(after - before, 150000u);
  EXPECT_EQ(testing::ReadFile(trace_path), "0.000000 beep\n0.000000 delay 150\n");
}

}  // namespace
}  // namespace quarne
