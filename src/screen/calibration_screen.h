#pragma once
// The calibration's screen: the trace panel with the reference line, the wait text
// and the sampling count in the status band.

#include "station/run_settings.h"
#include "station/sample_block_state.h"

namespace quarne {

// The panels cleared, the labels, the reference line and its legend; red current.
void DrawCalibrationScreen(const RunSettings& settings, const SampleBlockState& samples);
// SamplingCount, rounded, in the status band; red current.
void ShowSamplingCount(const RunSettings& settings);
// An empty panel again with the reference line and the wait text; red current.
void RedrawCalibrationTrace(const RunSettings& settings, const SampleBlockState& samples);
// In the status line: the signal fell back after a recalibration and another starts.
void ShowRecalibrationAgainNotice(const RunSettings& settings);
// The same line when the calibration before acquisition was the one misled.
void ShowCalibrationAgainNotice(const RunSettings& settings);
// The empty panel and the legend erased in cyan.
void ClearCalibrationScreen(const SampleBlockState& samples);

}  // namespace quarne
