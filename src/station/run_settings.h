#pragma once
// The run's settings: what QNC.CFG keeps between runs, the language and the port.
// Owned by control/; files/config_file reads and writes them, the language and port
// screens set their own.

#include <cstdint>

#include "station/short_text.h"

namespace quarne {

constexpr const char* ConfigFileName = "QNC.CFG";

// The two meanings of the configuration's burst line.
constexpr bool DrawsReferenceBurst(std::int16_t burst_line) { return burst_line > 0; }
constexpr bool WritesHourAtQuit(std::int16_t burst_line) { return burst_line > 1; }

struct RunSettings {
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
};

}  // namespace quarne
