#pragma once
// QNC.CFG: the station's seven settings between runs.

#include <string>
#include <string_view>

#include "station/run_settings.h"

namespace quarne {

// Reads the seven lines into the settings (line 7 only while no language is chosen);
// line 4 goes to `raw_line`, which the run start turns into RawRecording.
void ReadConfig(RunSettings& settings, ShortText& raw_line);
// The same, from the file's bytes.
void ReadConfigFrom(std::string_view bytes, RunSettings& settings, ShortText& raw_line);
void WriteConfig(const RunSettings& settings);
// The seven lines WriteConfig writes.
std::string ConfigFileBytes(const RunSettings& settings);
// The file as the single line `text` ("*" or " ").
void WriteConfigRequest(std::string_view text);
// The file created anew, empty (the interface error screen).
void WriteEmptyConfig();
// Recording is on only for a line 4 of exactly "RAW" or "raw".
bool RawLineMeansRecording(std::string_view raw_line);

}  // namespace quarne
