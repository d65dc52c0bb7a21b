#pragma once
// The run-time values the station's steps hand one another, grouped by concern. Not
// all of a run's state: the echo outputs, the echo log, the upload, the status page's
// snapshot and the screen's saved images each keep their own in their modules.

#include <array>
#include <cstdint>
#include <cstdio>

#include "station/short_text.h"

namespace quarne {

constexpr std::int16_t ReferenceLevel = 127;
constexpr std::int16_t SampleBlockCapacity = 255;

// The fixed file names; the others are built from the date.
constexpr const char* ConfigFileName = "QNC.CFG";
constexpr const char* LastDayFileName = "sauve";

// The two meanings of the configuration's burst line.
constexpr bool DrawsReferenceBurst(std::int16_t burst_line) { return burst_line > 0; }
constexpr bool WritesHourAtQuit(std::int16_t burst_line) { return burst_line > 1; }

struct PointerStateRecord {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

enum class AcquisitionOutcome { Quit, Restart, Com, Recalibrate };
enum class CalibrationOutcome { Done, Aborted, Failed };

struct StationState {
  // Language, port and configuration
  ShortText Language = "}";  // "FR", "GB"; anything else: no language chosen
  ShortText PortName;        // "COM1".."COM4"; "*" asks again; " " none
  std::uint16_t PortBase = 0;
  double SamplingCount = 0.0;
  std::int16_t Threshold = 0;
  bool RawRecording = false;
  // Line 5 of QNC.CFG: above 0, a reference burst opens the trace at each acquisition
  // entry; above 1, the hour is written even at a quit by key. A counted echo makes it 2.
  std::int16_t BurstLine = 0;
  std::int16_t ClockPollBlocks = 0;

  // Sampling and trace
  double PollCounter = 0.0;
  std::array<std::uint16_t, 256> StatusTally{};
  std::int16_t Sample = 0;
  std::array<std::int16_t, SampleBlockCapacity> SampleBlock{};
  std::int16_t BlockLength = 255;
  std::int16_t SampleIndex = 0;
  std::int16_t PreviousIndex = 0;
  std::int16_t PreviousValue = 0;

  // Calibration search
  double CalibrationLevel = 0.0;
  std::int16_t CalibrationWindow = 5;
  bool FineAdjust = false;
  std::int16_t CalibrationWindowSamples = 0;
  double CalibrationWindowSum = 0.0;

  // Block analysis
  std::int16_t Flux = 0;
  std::int16_t SampleMin = 0;
  std::int16_t SampleMax = 0;
  std::int16_t Midrange = 0;
  std::int16_t Dispersion = 0;
  ShortText FluxText;
  std::int16_t EchoCount = 0;
  bool RecalibrationRequest = false;
  // After every calibration: how many more blocks at the reference level end the
  // watch, how many blocks in a row sat far below it, and whether the calibration
  // watched was a run's first (not a recalibration).
  std::int16_t RecalibrationWatchBlocks = 0;
  std::int16_t LowFluxBlocks = 0;
  bool WatchingFirstCalibration = false;

  // Acquisition loop and clock
  std::int16_t BlocksSinceClockRead = 0;
  std::int16_t ClockHour = 0;
  std::int16_t CurrentHour = 0;

  // Date texts and day files
  ShortText DayText;        // day of month, two digits
  ShortText MonthText;      // month, two digits
  ShortText YearText;       // year as the clock gives it
  ShortText ShortYearText;  // two digits
  ShortText DayStamp;       // DDMMYYYY
  ShortText DayPrefix;      // DDMMYY
  ShortText DateBanner;
  ShortText DayFile;  // DayStamp + ".sta"
  ShortText BackupFile;     // DayStamp + ".$$$"
  ShortText MonthlyReport;  // "RMOB" + MM + YY + ".txt"

  // Raw recording
  ShortText RawFile;        // DayPrefix + HH + ".RAW"
  ShortText EchoIndexFile;  // DayPrefix + HH + ".NDX"
  std::FILE* RawFileHandle = nullptr;  // open while recording is on
  double RawPosition = 0.0;
  double BlockStartPosition = 0.0;
  double BlockEndPosition = 0.0;

  // Hourly chart
  double ChartScale = 1.0;
  double ChartScaleMax = 0.0;

  // Input
  std::uint8_t KeyCode = 0;
  PointerStateRecord PointerState;
};

}  // namespace quarne
