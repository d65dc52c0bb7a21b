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

void CreateEmptyEchoIndex(const StationState& state) {
  std::FILE* index = std::fopen(state.raw.EchoIndexFile.str().c_str(), "wb");
  if (index == nullptr) FileWriteFailed(state.raw.EchoIndexFile);
  if (std::fclose(index) != 0) FileWriteFailed(state.raw.EchoIndexFile);
}

// Nothing is held back in a buffer: every sample reaches the file as it is taken.
void OpenRawFile(StationState& state, const char* mode) {
  std::FILE* raw = std::fopen(state.raw.RawFile.str().c_str(), mode);
  if (raw == nullptr) FileWriteFailed(state.raw.RawFile);
  if (std::setvbuf(raw, nullptr, _IONBF, 0) != 0) FileWriteFailed(state.raw.RawFile);
  state.raw.RawFileHandle = raw;
}

std::string EchoIndexLine(const StationState& state) {
  return DecimalText(state.hour.EchoCount) + ";" + WholeNumberRightAligned(state.raw.BlockStartPosition, PositionWidth) +
         ";" + WholeNumberRightAligned(state.raw.BlockEndPosition, PositionWidth) + "\r\n";
}

void AppendToEchoIndex(const StationState& state, std::string_view line) {
  const std::string name = state.raw.EchoIndexFile.str();
  const int index = FileCalls().open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC, 0);
  if (index < 0) FileWriteFailed(state.raw.EchoIndexFile);
  while (!line.empty()) {
    const ssize_t written = FileCalls().write(index, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) FileWriteFailed(state.raw.EchoIndexFile);
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  if (FileCalls().close(index) != 0) FileWriteFailed(state.raw.EchoIndexFile);
}

}  // namespace

void StartRecordingFiles(StationState& state) {
  CreateEmptyEchoIndex(state);
  state.raw.RawPosition = 0.0;
  OpenRawFile(state, "wb");
}

void RawHourEnd(StationState& state) { CloseRawFile(state); }

void RawHourStart(StationState& state, int hour) {
  const std::string stem = state.day.DayPrefix.str() + TwoDigitText(hour);
  state.raw.RawFile = stem + std::string(RawFileSuffix);
  state.raw.EchoIndexFile = stem + std::string(EchoIndexFileSuffix);
  if (state.settings.RawRecording) StartRecordingFiles(state);
}

void RawAcquisitionStart(StationState& state, bool after_recalibration) {
  WriteConfig(state);
  if (state.settings.RawRecording && after_recalibration) {
    // The hour's files go on; a file closed meanwhile is reopened at its end.
    if (state.raw.RawFileHandle == nullptr) OpenRawFile(state, "ab");
    return;
  }
  if (state.settings.RawRecording) {
    CloseRawFile(state);
    OpenRawFile(state, "wb");
    CreateEmptyEchoIndex(state);
  }
  state.raw.RawPosition = 0.0;
}

void RecordSample(StationState& state, std::int16_t sample) {
  if (!state.settings.RawRecording) return;
  if (state.raw.RawFileHandle == nullptr) RunTimeError(FileNotOpen, state.raw.RawFile);
  if (std::fputc(static_cast<unsigned char>(sample & 0xFF), state.raw.RawFileHandle) == EOF) {
    FileWriteFailed(state.raw.RawFile);
  }
}

void RawBlockEnd(StationState& state) {
  state.raw.BlockEndPosition = state.raw.RawPosition + state.sampling.BlockLength;
  state.raw.RawPosition = state.raw.BlockEndPosition;
}

void WriteEchoIndexLine(StationState& state) {
  if (state.settings.RawRecording) AppendToEchoIndex(state, EchoIndexLine(state));
}

void CloseRawFile(StationState& state) {
  if (state.raw.RawFileHandle == nullptr) return;
  std::FILE* raw = state.raw.RawFileHandle;
  state.raw.RawFileHandle = nullptr;
  if (std::fclose(raw) != 0) FileWriteFailed(state.raw.RawFile);
}

}  // namespace quarne
