// The block on the main screen: the distribution panel with its mean and midrange
// lines, the readouts, and on an echo its count and the hour's bar in the chart.

#include <span>

#include "control/echo_outputs.h"
#include "machine/graphics.h"
#include "screen/distribution_panel.h"
#include "screen/hour_chart.h"
#include "screen/readouts.h"

namespace quarne {

namespace {

class ScreenOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    const auto drawn_values = std::span(result.value_counts).first(static_cast<std::size_t>(state.samples.BlockLength));
    DrawDistributionPanel(drawn_values, result.flux, result.midrange);
    if (result.HasEcho()) {
      DrawEchoCountReadout(state.settings, state.hour);
      UpdateHourBar(state.chart, state.hour);
    }
    DrawReadoutValues(state.settings, state.block);
    SetColor(LightGreen);
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeScreenOutput() { return std::make_unique<ScreenOutput>(); }

}  // namespace quarne
