#pragma once
// What the station shows the world beside it (the status page): a copy of its figures,
// published by the acquisition loop once per block, and a copy of its screen, at every
// block while someone looks at it. Readers never see the live state (control/station_state.h).

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>

#include "station/day_counts.h"
#include "station/latest_copy.h"
#include "station/short_text.h"
#include "station/station_event.h"

namespace quarne {

// The graphics surface's size (machine/graphics.h, which this layer cannot see).
constexpr int SnapshotScreenWidth = 640;
constexpr int SnapshotScreenHeight = 480;

struct StationSnapshot {
  std::uint64_t published = 0;           // 1, 2, ... at each publication; 0: none yet
  std::int64_t published_steady_ns = 0;  // the steady clock at publication: its age, in real time
  std::int64_t wall_clock_s = 0;         // the station's clock, seconds since the epoch
  std::int64_t uptime_s = 0;             // since the program started, in the station's time
  ShortText port;                        // "COM1"
  ShortText day_stamp;                   // DDMMYYYY
  ShortText day_file;                    // DDMMYYYY.sta
  ShortText monthly_report;              // RMOBMMYY.txt
  bool universal_time = false;           // the station counts in UT
  int current_hour = 0;
  int hour_count = 0;                                   // the running hour's echoes
  int hour_clicks = 0, hour_aircraft = 0;               // the running hour's set aside by the event rule
  std::array<std::optional<int>, HoursPerDay> today{};  // the day file's counts; the running hour's live
  double sampling_count = 0;
  int threshold = 0;
  int flux = 0, dispersion = 0;
  bool signal = false;                     // the last block had pulses
  bool raw_recording = false;
  std::optional<std::int64_t> last_echo_s;  // the station's clock; none since start
  std::uint64_t echoes_since_start = 0;     // every count's growth from block to block
  std::uint64_t uploads_sent = 0, uploads_failed = 0;  // the upload's outcomes since start
  ShortText last_upload;                    // the upload's last line; empty before any
  bool last_upload_sent = false;
  std::optional<std::int64_t> last_upload_s;  // the station's clock
  ShortText record_problem;                 // what STATION.INI lacks to read whole; empty: nothing
};

struct ScreenCopy {
  std::uint64_t copies = 0;  // 1, 2, ... at each copy; 0: none yet
  std::int64_t copied_steady_ns = 0;
  std::array<std::uint8_t, SnapshotScreenWidth * SnapshotScreenHeight> pixels{};  // palette indices, row by row
};

// Copying the screen costs far more than the figures, so the loop copies it at every
// block only while someone has asked for it lately (else once a minute). Times are the
// steady clock's, in nanoseconds.
class ScreenWatch {
 public:
  // A reader asks for the screen. True when nobody was watching: the copy may be old
  // and the next block end brings it up to date.
  bool Watch(std::int64_t now_ns, std::int64_t for_ns) {
    return watched_until_ns_.exchange(now_ns + for_ns, std::memory_order_relaxed) < now_ns;
  }
  bool Watched(std::int64_t now_ns) const { return now_ns < watched_until_ns_.load(std::memory_order_relaxed); }
  // The loop, once the copy is up to date at a block end.
  void UpToDate(std::int64_t now_ns) { up_to_date_ns_.store(now_ns, std::memory_order_release); }
  std::int64_t UpToDateAt() const { return up_to_date_ns_.load(std::memory_order_acquire); }

 private:
  std::atomic<std::int64_t> watched_until_ns_{0};
  std::atomic<std::int64_t> up_to_date_ns_{0};
};

// One board between the loop, its only writer, and the status page's threads.
struct SnapshotBoard {
  LatestCopy<StationSnapshot> figures;
  LatestCopy<ScreenCopy> screen;
  ScreenWatch screen_watch;
  EventRing events;  // the echo, hour and status events, for the page's event stream
};

}  // namespace quarne
