#pragma once
// The run-time values the station's steps hand one another, one record per concern.
// Not all of a run's state: the echo outputs, the echo log, the upload, the status
// page's snapshot and the screen's saved images each keep their own in their modules.

#include "station/block_figures.h"
#include "station/calibration_search_state.h"
#include "station/chart_state.h"
#include "station/day_texts.h"
#include "station/hour_state.h"
#include "station/input_state.h"
#include "station/raw_recording_state.h"
#include "station/recalibration_watch_state.h"
#include "station/run_settings.h"
#include "station/sample_block_state.h"
#include "station/sampling_state.h"

namespace quarne {

enum class AcquisitionOutcome { Quit, Restart, Com, Recalibrate };
enum class CalibrationOutcome { Done, Aborted, Failed };

struct StationState {
  RunSettings settings;
  SamplingState sampling;
  SampleBlockState samples;
  CalibrationSearchState calibration;
  BlockFigures block;
  RecalibrationWatchState watch;
  HourState hour;
  DayTexts day;
  RawRecordingState raw;
  ChartState chart;
  InputState input;
};

}  // namespace quarne
