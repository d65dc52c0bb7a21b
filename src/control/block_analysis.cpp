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
  return std::span<const std::int16_t>(state.samples.SampleBlock.data(),
                                       static_cast<std::size_t>(state.samples.BlockLength));
}

void KeepFigures(StationState& state, const BlockResult& result) {
  state.block.Flux = result.flux;
  state.block.SampleMin = result.minimum;
  state.block.SampleMax = result.maximum;
  state.block.Midrange = result.midrange;
  state.block.Dispersion = result.dispersion;
  char digits[8];
  std::snprintf(digits, sizeof digits, "%d", state.block.Flux);
  state.block.FluxText = digits;
}

}  // namespace

BlockResult AnalyseBlock(StationState& state) {
  const BlockResult result = ChosenCountingRule() == CountingRule::Events
                                 ? DecideBlockByEvents(Block(state), state.settings.Threshold)
                                 : DecideBlock(Block(state), state.settings.Threshold);
  KeepFigures(state, result);
  HandBlockToOutputs(state, result);
  if (result.recalibration_wanted) state.block.RecalibrationRequest = true;
  ClearSampleCounters(state.sampling);
  return result;
}

}  // namespace quarne
