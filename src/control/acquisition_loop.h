#pragma once
// The acquisition loop: one sample per pass, a block end every 255 samples with the
// hour bookkeeping, and the commands between two samples.

#include <optional>

#include "control/station_state.h"

namespace quarne {

// Blocks at the reference level after which a calibration is trusted.
constexpr std::int16_t RecalibrationWatchLength = 60;

struct AcquisitionEntry {
  // A calibration (or the language screen) painted over the readout panels.
  bool redraw_readout_panels = false;
  // Recording goes on in the hour's files after a Recalibration.
  bool after_recalibration = false;
};

// The set-up of every acquisition start. An outcome (Quit) when the run ends there,
// before any sample: a screen before it was ended by Esc, Alt+X or Alt+Q.
std::optional<AcquisitionOutcome> EnterAcquisition(StationState& state, AcquisitionEntry entry);
// Passes until Quit, Restart, Com or Recalibrate.
AcquisitionOutcome RunAcquisition(StationState& state);

// One pass: a sample, the block end when the block is complete, the commands, the keys.
std::optional<AcquisitionOutcome> AcquisitionPass(StationState& state);
// Analysis, clock read every ClockPollBlocks blocks, change of hour, trace cleared,
// signal-lost test, the snapshot published. Recalibrate when the block saturated, or when the blocks after a
// calibration sat far below the reference level.
std::optional<AcquisitionOutcome> BlockEnd(StationState& state);

}  // namespace quarne
