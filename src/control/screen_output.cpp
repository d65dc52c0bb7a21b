// The block on the main screen: the distribution panel with its mean and midrange
// lines, the readouts, and on an echo its count and the hour's bar in the chart.

#include <span>

#include "control/echo_outputs.h"
#include "screen/acquisition_steps.h"
#include "control/station_state.h"

namespace quarne {

namespace {

class ScreenOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    const auto drawn_values = std::span(result.value_counts).first(static_cast<std::size_t>(state.samples.BlockLength));
    DrawBlockOnMainScreen(state.settings, state.chart, state.hour, state.block, drawn_values, result.flux,
                          result.midrange, result.HasEcho());
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeScreenOutput() { return std::make_unique<ScreenOutput>(); }

}  // namespace quarne
