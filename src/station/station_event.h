#pragma once
// The station's news for dashboards, as the MQTT output and the page's event stream
// send it: an echo counted, an hour closed, the station's state. Each is one line of
// JSON of at most ShortText::Capacity bytes, made without allocating.

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string_view>

#include "station/short_text.h"

namespace quarne {

enum class StationEventKind : std::uint8_t { Echo, Hour, Status };

constexpr std::string_view EventName(StationEventKind kind) {
  switch (kind) {
    case StationEventKind::Echo: return "echo";
    case StationEventKind::Hour: return "hour";
    case StationEventKind::Status: return "status";
  }
  return "status";
}

enum class StationActivity : std::uint8_t { Calibrating, Counting, Paused, Waiting, Stopped };

constexpr std::string_view ActivityName(StationActivity activity) {
  switch (activity) {
    case StationActivity::Calibrating: return "calibrating";
    case StationActivity::Counting: return "counting";
    case StationActivity::Paused: return "paused";
    case StationActivity::Waiting: return "waiting";
    case StationActivity::Stopped: return "stopped";
  }
  return "stopped";
}

// A calendar day and time as the events give them.
struct EventDate {
  int year = 2000, month = 1, day = 1;
};

struct EchoEvent {
  EventDate utc_date;
  int utc_hour = 0, utc_minute = 0, utc_second = 0, utc_hundredths = 0;
  EventDate date;  // the station's clock
  int hour = 0;    // the station's clock
  int count = 0;   // the hour's echoes so far, this one included
  int flux = 0, dispersion = 0, peak = 0, threshold = 0;
  // The event rule's: how long the echo lasted, in seconds; negative: the block rule's, none.
  double duration_s = -1.0;
};

struct HourEvent {
  EventDate date;  // the station's clock
  int hour = 0;
  int count = 0;
  bool universal_time = false;
};

struct StatusEvent {
  StationActivity activity = StationActivity::Calibrating;
  bool signal = false;
  double sampling_count = 0;
  int threshold = 0;
  int hour_count = 0;
  std::int64_t uptime_s = 0;
  bool operator==(const StatusEvent&) const = default;
};

namespace event_json {

inline void Add(ShortText& text, std::string_view part) { text.Append(part); }

template <typename Number>
void AddNumber(ShortText& text, Number value) {
  char digits[32];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  text.Append(std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

inline void AddDate(ShortText& text, const EventDate& date) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%04d-%02d-%02d", date.year % 10000, date.month % 100, date.day % 100);
  text.Append(digits);
}

}  // namespace event_json

// {"time": "2026-12-22T00:31:07.25Z", "hour": 0, "date": "2026-12-22", "count": 3, ...}
inline ShortText EventJson(const EchoEvent& e) {
  using namespace event_json;
  ShortText text = "{\"time\": \"";
  AddDate(text, e.utc_date);
  char clock[24];
  std::snprintf(clock, sizeof clock, "T%02d:%02d:%02d.%02dZ", e.utc_hour % 100, e.utc_minute % 100,
                e.utc_second % 100, e.utc_hundredths % 100);
  Add(text, clock);
  Add(text, "\", \"hour\": ");
  AddNumber(text, e.hour);
  Add(text, ", \"date\": \"");
  AddDate(text, e.date);
  Add(text, "\", \"count\": ");
  AddNumber(text, e.count);
  Add(text, ", \"flux\": ");
  AddNumber(text, e.flux);
  Add(text, ", \"dispersion\": ");
  AddNumber(text, e.dispersion);
  Add(text, ", \"peak\": ");
  AddNumber(text, e.peak);
  Add(text, ", \"threshold\": ");
  AddNumber(text, e.threshold);
  if (e.duration_s >= 0.0) {
    char duration[32];
    std::snprintf(duration, sizeof duration, ", \"duration_s\": %.2f", e.duration_s);
    Add(text, duration);
    // Only counted echoes are told: the set-aside kinds never reach an event.
    Add(text, ", \"kind\": \"echo\"");
  }
  Add(text, "}");
  return text;
}

// {"date": "2026-12-22", "hour": 0, "count": 14, "clock": "UT"}
inline ShortText EventJson(const HourEvent& e) {
  using namespace event_json;
  ShortText text = "{\"date\": \"";
  AddDate(text, e.date);
  Add(text, "\", \"hour\": ");
  AddNumber(text, e.hour);
  Add(text, ", \"count\": ");
  AddNumber(text, e.count);
  Add(text, e.universal_time ? ", \"clock\": \"UT\"}" : ", \"clock\": \"local\"}");
  return text;
}

// {"state": "counting", "signal": true, "sampling_count": 12566, ...}
inline ShortText EventJson(const StatusEvent& e) {
  using namespace event_json;
  ShortText text = "{\"state\": \"";
  Add(text, ActivityName(e.activity));
  Add(text, e.signal ? "\", \"signal\": true" : "\", \"signal\": false");
  Add(text, ", \"sampling_count\": ");
  AddNumber(text, e.sampling_count);
  Add(text, ", \"threshold\": ");
  AddNumber(text, e.threshold);
  Add(text, ", \"hour_count\": ");
  AddNumber(text, e.hour_count);
  Add(text, ", \"uptime_s\": ");
  AddNumber(text, e.uptime_s);
  Add(text, "}");
  return text;
}

inline constexpr std::string_view OfflineStatusJson = "{\"state\": \"offline\"}";

// The last events, for the page's event stream: the loop writes, the page's thread
// reads what came since it last looked. The lock is held for a copy of one entry.
class EventRing {
 public:
  static constexpr std::size_t Size = 256;
  struct Entry {
    std::uint64_t number = 0;  // 1, 2, ...; 0: never written
    StationEventKind kind = StationEventKind::Status;
    ShortText json;
  };

  void Push(StationEventKind kind, const ShortText& json) {
    std::lock_guard lock(mutex_);
    Entry& entry = entries_[next_ % Size];
    entry.number = ++next_;
    entry.kind = kind;
    entry.json = json;
    if (kind == StationEventKind::Status) last_status_ = entry.number;
  }
  // The number the next event will have.
  std::uint64_t Next() const {
    std::lock_guard lock(mutex_);
    return next_ + 1;
  }
  // The entry numbered `number`; none when it is not written yet or already overwritten.
  std::optional<Entry> At(std::uint64_t number) const {
    std::lock_guard lock(mutex_);
    const Entry& entry = entries_[(number - 1) % Size];
    if (number == 0 || entry.number != number) return std::nullopt;
    return entry;
  }
  // The latest status event's number; 0 when none yet.
  std::uint64_t LastStatus() const {
    std::lock_guard lock(mutex_);
    return last_status_;
  }

 private:
  mutable std::mutex mutex_;
  std::array<Entry, Size> entries_{};
  std::uint64_t next_ = 0;
  std::uint64_t last_status_ = 0;
};

}  // namespace quarne
