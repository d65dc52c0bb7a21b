#pragma once
// The hour's raw files and the place of the block in them. Owned by files/raw_recording.

#include <cstdio>

#include "station/short_text.h"

namespace quarne {

struct RawRecordingState {
  ShortText RawFile;        // DayPrefix + HH + ".RAW"
  ShortText EchoIndexFile;  // DayPrefix + HH + ".NDX"
  std::FILE* RawFileHandle = nullptr;  // open while recording is on
  double RawPosition = 0.0;
  double BlockStartPosition = 0.0;
  double BlockEndPosition = 0.0;
};

}  // namespace quarne
