#include "files/config_file.h"

#include <string>

#include "files/number_text.h"
#include "files/safe_file_write.h"
#include "files/text_file_reader.h"
#include "station/bilingual_text.h"

namespace quarne {

namespace {

constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view RecordingOnLine = "RAW";
constexpr std::string_view RecordingOffLine = "NO FILE";
constexpr int SamplingCountWidth = 6;

void AppendLine(std::string& file, std::string_view line) {
  file.append(line);
  file.append(LineEnd);
}

}  // namespace

void ReadConfig(StationState& state, ShortText& raw_line) {
  ReadConfigFrom(LoadFile(ConfigFileName), state, raw_line);
}

void ReadConfigFrom(std::string_view bytes, StationState& state, ShortText& raw_line) {
  TextReader reader{bytes, ConfigFileName};
  state.settings.PortName = ReadTextField(reader);
  state.settings.SamplingCount = ReadDecimalField(reader);
  state.settings.Threshold = ReadIntegerField(reader);
  raw_line = ReadTextField(reader);
  state.settings.BurstLine = ReadIntegerField(reader);
  state.settings.ClockPollBlocks = ReadIntegerField(reader);
  if (!LanguageChosen(state)) state.settings.Language = ReadTextField(reader);
}

void WriteConfig(const StationState& state) { ReplaceFile(ConfigFileName, ConfigFileBytes(state)); }

std::string ConfigFileBytes(const StationState& state) {
  std::string file;
  AppendLine(file, state.settings.PortName);
  AppendLine(file, WholeNumberRightAligned(state.settings.SamplingCount, SamplingCountWidth));
  AppendLine(file, DecimalText(state.settings.Threshold));
  AppendLine(file, state.settings.RawRecording ? RecordingOnLine : RecordingOffLine);
  AppendLine(file, DecimalText(state.settings.BurstLine));
  AppendLine(file, DecimalText(state.settings.ClockPollBlocks));
  AppendLine(file, state.settings.Language);
  return file;
}

void WriteConfigRequest(std::string_view text) {
  std::string file;
  AppendLine(file, text);
  ReplaceFile(ConfigFileName, file);
}

void WriteEmptyConfig() { ReplaceFile(ConfigFileName, ""); }

bool RawLineMeansRecording(std::string_view raw_line) {
  return raw_line == "RAW" || raw_line == "raw";
}

}  // namespace quarne
