#include "files/raw_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/config_file.h"
#include "files/day_file.h"
#include "files/file_errors.h"
#include "files/file_system_calls.h"
#include "files/number_text.h"
#include "machine/runtime_error.h"

namespace quarne {

namespace {

constexpr std::string_view RawFileSuffix = ".RAW";
constexpr std::string_view EchoIndexFileSuffix = ".NDX";
constexpr int PositionWidth = 8;

void CreateEmptyEchoIndex(const RawRecordingState& raw) {
  std::FILE* index = std::fopen(raw.EchoIndexFile.str().c_str(), "wb");
  if (index == nullptr) FileWriteFailed(raw.EchoIndexFile);
  if (std::fclose(index) != 0) FileWriteFailed(raw.EchoIndexFile);
}

// Nothing is held back in a buffer: every sample reaches the file as it is taken.
void OpenRawFile(RawRecordingState& raw, const char* mode) {
  std::FILE* file = std::fopen(raw.RawFile.str().c_str(), mode);
  if (file == nullptr) FileWriteFailed(raw.RawFile);
  if (std::setvbuf(file, nullptr, _IONBF, 0) != 0) FileWriteFailed(raw.RawFile);
  raw.RawFileHandle = file;
}

std::string EchoIndexLine(const RawRecordingState& raw, int echo_count) {
  return DecimalText(echo_count) + ";" + WholeNumberRightAligned(raw.BlockStartPosition, PositionWidth) +
         ";" + WholeNumberRightAligned(raw.BlockEndPosition, PositionWidth) + "\r\n";
}

void AppendToEchoIndex(const RawRecordingState& raw, std::string_view line) {
  const std::string name = raw.EchoIndexFile.str();
  const int index = FileCalls().open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
  if (index < 0) FileWriteFailed(raw.EchoIndexFile);
  while (!line.empty()) {
    const ssize_t written = FileCalls().write(index, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) FileWriteFailed(raw.EchoIndexFile);
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  if (FileCalls().close(index) != 0) FileWriteFailed(raw.EchoIndexFile);
}

}  // namespace

void StartRecordingFiles(RawRecordingState& raw) {
  CreateEmptyEchoIndex(raw);
  raw.RawPosition = 0.0;
  OpenRawFile(raw, "wb");
}

void RawHourEnd(RawRecordingState& raw) { CloseRawFile(raw); }

void RawHourStart(RawRecordingState& raw, const DayTexts& day, bool recording, int hour) {
  const std::string stem = day.DayPrefix.str() + TwoDigitText(hour);
  raw.RawFile = stem + std::string(RawFileSuffix);
  raw.EchoIndexFile = stem + std::string(EchoIndexFileSuffix);
  if (recording) StartRecordingFiles(raw);
}

void RawAcquisitionStart(RawRecordingState& raw, const RunSettings& settings, bool after_recalibration) {
  WriteConfig(settings);
  if (settings.RawRecording && after_recalibration) {
    // The hour's files go on; a file closed meanwhile is reopened at its end.
    if (raw.RawFileHandle == nullptr) OpenRawFile(raw, "ab");
    return;
  }
  if (settings.RawRecording) {
    CloseRawFile(raw);
    OpenRawFile(raw, "wb");
    CreateEmptyEchoIndex(raw);
  }
  raw.RawPosition = 0.0;
}

void RecordSample(const RawRecordingState& raw, bool recording, std::int16_t sample) {
  if (!recording) return;
  if (raw.RawFileHandle == nullptr) RunTimeError(FileNotOpen, raw.RawFile);
  if (std::fputc(static_cast<unsigned char>(sample & 0xFF), raw.RawFileHandle) == EOF) {
    FileWriteFailed(raw.RawFile);
  }
}

void RawBlockEnd(RawRecordingState& raw, int block_length) {
  raw.BlockEndPosition = raw.RawPosition + block_length;
  raw.RawPosition = raw.BlockEndPosition;
}

void WriteEchoIndexLine(const RawRecordingState& raw, bool recording, int echo_count) {
  if (recording) AppendToEchoIndex(raw, EchoIndexLine(raw, echo_count));
}

void CloseRawFile(RawRecordingState& raw) {
  if (raw.RawFileHandle == nullptr) return;
  std::FILE* file = raw.RawFileHandle;
  raw.RawFileHandle = nullptr;
  if (std::fclose(file) != 0) FileWriteFailed(raw.RawFile);
}

}  // namespace quarne
