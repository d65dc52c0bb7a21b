#include "files/raw_recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "files/config_file.h"
#include "files/day_file.h"
#include "files/file_errors.h"
#include "files/number_text.h"
#include "files/raw_recording_texts.h"
#include "platform/delay.h"
#include "platform/graphics.h"
#include "platform/runtime_error.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"
#include "screen/pointer_input.h"

namespace quarne {

namespace {

namespace texts = raw_recording_texts;

constexpr std::string_view RawFileSuffix = ".RAW";
constexpr std::string_view EchoIndexFileSuffix = ".NDX";
constexpr int PositionWidth = 8;
constexpr int BoxLeft = 325, BoxTop = 290, BoxRight = 335, BoxBottom = 300;
constexpr int MarkX = 327, MarkY = 292;
constexpr int MessageX = 110, MessageY = 75;
constexpr std::uint32_t SwitchPauseMs = 100;

void CreateEmptyEchoIndex(const StationState& state) {
  std::FILE* index = std::fopen(state.EchoIndexFile.str().c_str(), "wb");
  if (index == nullptr) FileWriteFailed(state.EchoIndexFile);
  if (std::fclose(index) != 0) FileWriteFailed(state.EchoIndexFile);
}

// Nothing is held back in a buffer: every sample reaches the file as it is taken.
void OpenRawFile(StationState& state, const char* mode) {
  std::FILE* raw = std::fopen(state.RawFile.str().c_str(), mode);
  if (raw == nullptr) FileWriteFailed(state.RawFile);
  if (std::setvbuf(raw, nullptr, _IONBF, 0) != 0) FileWriteFailed(state.RawFile);
  state.RawFileHandle = raw;
}

void StartRecordingFiles(StationState& state) {
  CreateEmptyEchoIndex(state);
  state.RawPosition = 0.0;
  OpenRawFile(state, "wb");
}

void DrawEmptyBox() {
  SetColor(White);
  VerticalLines(BoxLeft, BoxRight, BoxTop, BoxBottom);
  SetColor(Black);
  Rectangle(BoxLeft, BoxTop, BoxRight, BoxBottom);
}

void DrawIndicatorMessage(const StationState& state) {
  SetColor(Black);
  if (state.RawRecording) {
    OutTextXY(MarkX, MarkY, main_screen_texts::RawMark);
    ShortText message(InLanguage(state, texts::RecordingInProgress));
    message.Append(state.RawFile);
    OutTextXY(MessageX, MessageY, message);
  } else {
    OutTextXY(MessageX, MessageY, InLanguage(state, texts::RecordingOff));
  }
}

std::string EchoIndexLine(const StationState& state) {
  return DecimalText(state.EchoCount) + ";" + WholeNumberRightAligned(state.BlockStartPosition, PositionWidth) +
         ";" + WholeNumberRightAligned(state.BlockEndPosition, PositionWidth) + "\r\n";
}

void AppendToEchoIndex(const StationState& state, std::string_view line) {
  const std::string name = state.EchoIndexFile.str();
  const int index = open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  if (index < 0) FileWriteFailed(state.EchoIndexFile);
  while (!line.empty()) {
    const ssize_t written = write(index, line.data(), line.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) FileWriteFailed(state.EchoIndexFile);
    line.remove_prefix(static_cast<std::size_t>(written));
  }
  if (close(index) != 0) FileWriteFailed(state.EchoIndexFile);
}

void SwitchOn(StationState& state) {
  state.RawRecording = true;
  DrawIndicatorMessage(state);
  WriteConfig(state);
  StartRecordingFiles(state);
}

void SwitchOff(StationState& state) {
  state.RawRecording = false;
  CloseRawFile(state);
  DrawIndicatorMessage(state);
  WriteConfig(state);
}

}  // namespace

void RawHourEnd(StationState& state) { CloseRawFile(state); }

void RawHourStart(StationState& state, int hour) {
  const std::string stem = state.DayPrefix.str() + TwoDigitText(hour);
  state.RawFile = stem + std::string(RawFileSuffix);
  state.EchoIndexFile = stem + std::string(EchoIndexFileSuffix);
  if (state.RawRecording) StartRecordingFiles(state);
}

void RawAcquisitionStart(StationState& state, bool after_recalibration) {
  DrawRecordingIndicator(state, true);
  WriteConfig(state);
  if (state.RawRecording && after_recalibration) {
    // The hour's files go on; a file closed meanwhile is reopened at its end.
    if (state.RawFileHandle == nullptr) OpenRawFile(state, "ab");
    return;
  }
  if (state.RawRecording) {
    CloseRawFile(state);
    OpenRawFile(state, "wb");
    CreateEmptyEchoIndex(state);
  }
  state.RawPosition = 0.0;
}

void RecordSample(StationState& state, std::int16_t sample) {
  if (!state.RawRecording) return;
  if (state.RawFileHandle == nullptr) RunTimeError(FileNotOpen, state.RawFile);
  if (std::fputc(static_cast<unsigned char>(sample & 0xFF), state.RawFileHandle) == EOF) {
    FileWriteFailed(state.RawFile);
  }
}

void RawBlockEnd(StationState& state) {
  state.BlockEndPosition = state.RawPosition + state.BlockLength;
  state.RawPosition = state.BlockEndPosition;
}

void WriteEchoIndexLine(StationState& state) {
  if (state.RawRecording) AppendToEchoIndex(state, EchoIndexLine(state));
}

void SwitchRawRecording(StationState& state) {
  HidePointer();
  ClearStatusLine();
  DrawEmptyBox();
  if (state.RawRecording) {
    SwitchOff(state);
  } else {
    SwitchOn(state);
  }
  Delay(SwitchPauseMs);
  SetColor(LightGreen);
  ShowPointer();
}

void CloseRawFile(StationState& state) {
  if (state.RawFileHandle == nullptr) return;
  std::FILE* raw = state.RawFileHandle;
  state.RawFileHandle = nullptr;
  if (std::fclose(raw) != 0) FileWriteFailed(state.RawFile);
}

void DrawRecordingIndicator(const StationState& state, bool with_box) {
  ClearStatusLine();
  if (with_box) DrawEmptyBox();
  DrawIndicatorMessage(state);
}

}  // namespace quarne
