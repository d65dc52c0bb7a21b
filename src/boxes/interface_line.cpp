/*
 * Counts a run of evenly spaced reads by status arithmetically, without stepping through them.
 */
#include "boxes/interface_line.h"

#include <algorithm>
#include <cmath>

#include "machine/serial_port.h"

namespace quarne {

std::uint64_t PulseWidthUs(double floor_rate_hz) {
  // At least 1, so that HighReadsAfterEdge's width minus one cannot wrap.
  return std::max<std::uint64_t>(1, static_cast<std::uint64_t>(std::ceil(PulseWidthShare * 1e6 / floor_rate_hz)));
}

std::uint64_t InterfaceLine::HighReadsFrom(std::uint64_t first_read_us, std::uint64_t cost_us,
                                           std::uint64_t reads) const {
  if (cts_falls_us_ <= first_read_us) return 0;
  // Rounded up: falling at 100, reads from 90 every 4 give 3 (90, 94, 98); `cost_us` must not be
  // 0.
  return std::min(reads, (cts_falls_us_ - first_read_us + cost_us - 1) / cost_us);
}

void InterfaceLine::Tally(std::uint64_t reads, std::uint64_t edge_reads, std::uint64_t high_reads,
                          std::uint16_t* tally) {
  AddToTally(tally[RisingEdgeStatus], edge_reads);
  AddToTally(tally[CtsHighStatus], high_reads);
  // Unsigned, so the edge and high reads together must not exceed `reads`.
  AddToTally(tally[QuietStatus], reads - edge_reads - high_reads);
}

}  // namespace quarne
