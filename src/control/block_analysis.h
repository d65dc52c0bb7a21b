#pragma once
// The analysis of each block of 255 samples: the block rule's decision kept in the
// station's state and handed to the outputs (control/echo_outputs.h).

#include "station/block_result.h"
#include "control/station_state.h"

namespace quarne {

// The block's figures into `state` (Flux, FluxText, Midrange, ..., RecalibrationRequest),
// then the result to every output. Returns what the rule found.
BlockResult AnalyseBlock(StationState& state);

}  // namespace quarne
