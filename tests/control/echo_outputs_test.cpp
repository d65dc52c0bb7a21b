// An output added to the list is handed every block, every block end and every hour
// written, as the standard ones are, without a change to the loop.

#include "control/echo_outputs.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "control/acquisition_loop.h"
#include "control/hour_change.h"
#include "screen/main_screen.h"
#include "support/test_support.h"

namespace quarne {
namespace {

struct Heard {
  std::vector<std::string> calls;
};

class ListeningOutput final : public EchoOutput {
 public:
  explicit ListeningOutput(Heard& heard) : heard_(heard) {}
  void OnBlock(StationState& state, const BlockResult& result) override {
    heard_.calls.push_back("block echoes=" + std::to_string(result.echo_count) +
                           " count=" + std::to_string(state.hour.EchoCount) + (result.saturated ? " saturated" : ""));
  }
  void OnBlockEnd(const StationState& state) override {
    heard_.calls.push_back("end hour=" + std::to_string(state.hour.CurrentHour));
  }
  void OnHourWritten(StationState& state, HourWritten written) override {
    heard_.calls.push_back("hour " + std::to_string(state.hour.CurrentHour) +
                           " count=" + std::to_string(state.hour.EchoCount) + (written.hour_ended ? " ended" : ""));
  }

 private:
  Heard& heard_;
};

class EchoOutputs : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::FreshHeadlessMachine();  // 10:30
    BuildMainScreen();
    state.settings.Language = "GB";
    state.settings.Threshold = 10;
    testing::WriteFile(folder / "sauve", "");
    StartHour(state);  // 05012003.sta, hour 10
    state.settings.ClockPollBlocks = 10000;
    auto output = std::make_unique<ListeningOutput>(heard);
    listening = output.get();
    AddEchoOutput(std::move(output));
  }
  void TearDown() override { RemoveEchoOutput(listening); }
  std::optional<AcquisitionOutcome> EndBlock(std::int16_t level, std::int16_t one_sample) {
    state.samples.SampleBlock.fill(level);
    state.samples.SampleBlock[100] = one_sample;
    state.samples.SampleIndex = state.samples.BlockLength;
    return BlockEnd(state);
  }
  testing::TempFolder folder{true};
  StationState state;
  Heard heard;
  const EchoOutput* listening = nullptr;
};

TEST_F(EchoOutputs, AnAddedOutputHearsEachBlockAfterTheCountAndEachBlockEndAfterTheHourChange) {
  EXPECT_EQ(EndBlock(127, 127), std::nullopt);
  EXPECT_EQ(EndBlock(127, 200), std::nullopt);
  state.hour.ClockHour = 11;  // as a clock read at this block end would find it
  EXPECT_EQ(EndBlock(127, 127), std::nullopt);
  EXPECT_EQ(EndBlock(255, 255), AcquisitionOutcome::Recalibrate);
  const std::vector<std::string> expected = {
      "block echoes=0 count=0", "end hour=10",
      "block echoes=1 count=1", "end hour=10",
      "block echoes=0 count=1", "hour 10 count=1 ended", "end hour=10",
      "block echoes=0 count=0 saturated"};
  EXPECT_EQ(heard.calls, expected) << "the hour start reads the clock's 10:30 again; a recalibrating block has no end";
}

}  // namespace
}  // namespace quarne
