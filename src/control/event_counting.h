#pragma once
// Which rule counts the echoes, chosen at start (STATION.INI's counting, or
// --counting, which wins), and the event rule as the run feeds it: every block's
// samples in turn, its noise learnt afresh at every start of acquisition.

#include <cstdint>
#include <span>

#include "station/block_result.h"
#include "station/counting_rule.h"

namespace quarne {

void SetCountingRule(CountingRule rule);
CountingRule ChosenCountingRule();

// At every start of acquisition (the first, after a calibration, a pause, Com).
void RestartEventCounting();

// The block's figures as the block rule gives them, with the event rule's echoes (and
// its wish for a recalibration) instead of the block rule's.
BlockResult DecideBlockByEvents(std::span<const std::int16_t> block, std::int16_t threshold);

}  // namespace quarne
