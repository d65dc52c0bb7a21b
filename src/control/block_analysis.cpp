#include "control/block_analysis.h"

#include <cstdio>
#include <span>

#include "acquisition/block_rule.h"
#include "acquisition/sampling.h"
#include "control/echo_outputs.h"
#include "control/event_counting.h"

namespace quarne {

namespace {

std::span<const std::int16_t> Block(const StationState& state) {
  return std::span<const std::int16_t>(state.SampleBlock.data(), static_cast<std::size_t>(state.BlockLength));
}

void KeepFigures(StationState& state, const BlockResult& result) {
  state.Flux = result.flux;
  state.SampleMin = result.minimum;
  state.SampleMax = result.maximum;
  state.Midrange = result.midrange;
  state.Dispersion = result.dispersion;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", state.Flux);
  state.FluxText = digits;
}

}  // namespace

BlockResult AnalyseBlock(StationState& state) {
  const BlockResult result = ChosenCountingRule() == CountingRule::Events
                                 ? DecideBlockByEvents(Block(state), state.Threshold)
                                 : DecideBlock(Block(state), state.Threshold);
  KeepFigures(state, result);
  HandBlockToOutputs(state, result);
  if (result.recalibration_wanted) state.RecalibrationRequest = true;
  ClearSampleCounters(state);
  return result;
}

}  // namespace quarne
