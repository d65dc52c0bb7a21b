#pragma once
// What the station shows the world beside it (the status page): a copy of its figures,
// published by the acquisition loop once per block, read on other threads. Readers never
// see the live StationState.

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "station/day_counts.h"

namespace quarne {

struct StationSnapshot {
  std::uint64_t published = 0;     // 1, 2, ... at each publication; 0: none yet
  std::int64_t wall_clock_s = 0;   // seconds since the epoch at publication
  std::int64_t started_s = 0;      // when the program started, same clock
  std::string port;                // "COM1"
  std::string day_stamp;           // DDMMYYYY
  std::string day_file;            // DDMMYYYY.sta
  std::string monthly_report;      // RMOBMMYY.txt
  bool universal_time = false;
  int current_hour = 0;
  int hour_count = 0;                                     // the running hour's echoes
  std::array<std::optional<int>, HoursPerDay> today{};    // the day file's counts; the running hour's live
  double sampling_count = 0;
  int threshold = 0;
  int flux = 0, dispersion = 0;
  bool signal = false;             // pulses in the last block
  std::int64_t last_echo_s = 0;    // 0: none since start
  std::uint64_t screen_version = 0;  // changes when `screen` is copied anew
  std::vector<std::uint8_t> screen;  // 640 x 480 palette indices, row by row; may lag by a block
};

// One snapshot handed from the loop to its readers: Publish copies in, Read copies out,
// each under a lock held only for the copy.
class SnapshotBoard {
 public:
  void Publish(const StationSnapshot& snapshot) {
    std::lock_guard lock(mutex_);
    latest_ = snapshot;
  }
  StationSnapshot Read() const {
    std::lock_guard lock(mutex_);
    return latest_;
  }

 private:
  mutable std::mutex mutex_;
  StationSnapshot latest_;
};

}  // namespace quarne
