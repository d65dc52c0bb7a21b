#include "screen/recording_indicator.h"

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"

namespace quarne {

namespace texts = main_screen_texts;

void DrawEmptyRawBox() {
  SetColor(White);
  VerticalLines(RawBox.left, RawBox.right, RawBox.top, RawBox.bottom);
  SetColor(Black);
  Rectangle(RawBox.left, RawBox.top, RawBox.right, RawBox.bottom);
}

void DrawRecordingMessage(const RunSettings& settings, const RawRecordingState& raw) {
  SetColor(Black);
  if (settings.RawRecording) {
    OutTextXY(RawMarkAt.x, RawMarkAt.y, texts::RawMark);
    ShortText message(InLanguage(settings, texts::RecordingInProgress));
    message.Append(raw.RawFile);
    OutTextXY(StatusMessageAt.x, StatusMessageAt.y, message);
  } else {
    OutTextXY(StatusMessageAt.x, StatusMessageAt.y, InLanguage(settings, texts::RecordingOff));
  }
}

void DrawRecordingIndicator(const RunSettings& settings, const RawRecordingState& raw, bool with_box) {
  ClearStatusLine();
  if (with_box) DrawEmptyRawBox();
  DrawRecordingMessage(settings, raw);
}

}  // namespace quarne
