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

void ReadConfig(RunSettings& settings, ShortText& raw_line) {
  ReadConfigFrom(LoadFile(ConfigFileName), settings, raw_line);
}

void ReadConfigFrom(std::string_view bytes, RunSettings& settings, ShortText& raw_line) {
  TextReader reader{bytes, ConfigFileName};
  settings.PortName = ReadTextField(reader);
  settings.SamplingCount = ReadDecimalField(reader);
  settings.Threshold = ReadIntegerField(reader);
  raw_line = ReadTextField(reader);
  settings.BurstLine = ReadIntegerField(reader);
  settings.ClockPollBlocks = ReadIntegerField(reader);
  if (!LanguageChosen(settings)) settings.Language = ReadTextField(reader);
}

void WriteConfig(const RunSettings& settings) { ReplaceFile(ConfigFileName, ConfigFileBytes(settings)); }

std::string ConfigFileBytes(const RunSettings& settings) {
  std::string file;
  AppendLine(file, settings.PortName);
  AppendLine(file, WholeNumberRightAligned(settings.SamplingCount, SamplingCountWidth));
  AppendLine(file, DecimalText(settings.Threshold));
  AppendLine(file, settings.RawRecording ? RecordingOnLine : RecordingOffLine);
  AppendLine(file, DecimalText(settings.BurstLine));
  AppendLine(file, DecimalText(settings.ClockPollBlocks));
  AppendLine(file, settings.Language);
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
