#pragma once
// /screen.png: the screen copy in the station's 16 colours, as a PNG.

#include <cstdint>
#include <mutex>
#include <string>

#include "station/station_snapshot.h"

namespace quarne {

// Empty when the encoder fails.
std::string ScreenPng(const ScreenCopy& copy);

// Many readers of one copy share one encoding.
class ScreenPngCache {
 public:
  std::string PngOf(const ScreenCopy& copy);

 private:
  std::mutex mutex_;
  std::uint64_t copies_ = 0;
  std::string png_;
};

}  // namespace quarne
