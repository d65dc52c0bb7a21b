#include "screen/readouts.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "machine/graphics.h"
#include "screen/layout.h"
#include "screen/main_screen.h"
#include "screen/main_screen_texts.h"
#include "screen/pointer_input.h"

namespace quarne {

namespace {

namespace texts = main_screen_texts;


// A label and its value as one text, composed in place: the readouts are redrawn
// at every block and must not allocate.
class LabelledValue {
 public:
  LabelledValue(std::string_view label, std::string_view value) {
    Append(label);
    Append(value);
  }
  LabelledValue(std::string_view label, int value) {
    Append(label);
    const auto result = std::to_chars(bytes_ + length_, bytes_ + sizeof bytes_, value);
    if (result.ec == std::errc{}) length_ = static_cast<std::size_t>(result.ptr - bytes_);
  }
  std::string_view view() const { return {bytes_, length_}; }

 private:
  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), sizeof bytes_ - length_);
    std::copy_n(text.data(), n, bytes_ + length_);
    length_ += n;
  }
  char bytes_[320];
  std::size_t length_ = 0;
};

void DrawBlack(int y, std::string_view text) {
  SetColor(Black);
  OutTextXY(ReadoutX, y, text);
}

}  // namespace

void DrawReadoutLabels(const RunSettings& settings) {
  DrawBlack(FluxReadoutY, InLanguage(settings, texts::FluxLabel));
  DrawBlack(DispersionReadoutY, InLanguage(settings, texts::DispersionLabel));
}

void DrawReadoutValues(const RunSettings& settings, const BlockFigures& block) {
  PutImage(ReadoutValuePatchArea.left, ReadoutValuePatchArea.top, Images().ReadoutValuePatch);
  DrawBlack(FluxReadoutY, LabelledValue(InLanguage(settings, texts::FluxLabel), block.FluxText.view()).view());
  DrawBlack(DispersionReadoutY,
            LabelledValue(InLanguage(settings, texts::DispersionLabel), block.Dispersion).view());
}

void DrawEchoCountReadout(const RunSettings& settings, const HourState& hour) {
  PutImage(EchoCountPatchArea.left, EchoCountPatchArea.top, Images().EchoCountPatch);
  DrawBlack(EchoCountReadoutY, LabelledValue(InLanguage(settings, texts::EchoLabel), hour.EchoCount).view());
}

void DrawEchoLabel(const RunSettings& settings) {
  DrawBlack(EchoCountReadoutY, InLanguage(settings, texts::EchoLabel));
}

void DrawSignalLostWarning(const RunSettings& settings) {
  SetColor(LightRed);
  OutTextXY(SignalLostReadoutAt.x, SignalLostReadoutAt.y, InLanguage(settings, texts::SignalLostReadout));
  SetColor(White);
  OutTextXY(SignalLostTraceAt.x, SignalLostTraceAt.y, InLanguage(settings, texts::SignalLostTrace));
  AlertBeep();
  SetColor(LightGreen);
}

}  // namespace quarne
