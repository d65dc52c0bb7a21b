#include "control/station_events.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "control/echo_outputs.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "machine/trace.h"
#include "mqtt/mqtt_publisher.h"

namespace quarne {

namespace {

// The page's stream hears the status this often even when nothing changes.
constexpr std::chrono::seconds RingStatusInterval{60};

struct Events {
  std::unique_ptr<MqttPublisher> mqtt;
  std::shared_ptr<SnapshotBoard> board;
  bool output_added = false;
  StationActivity activity = StationActivity::Calibrating;
  std::optional<StatusEvent> last_status;  // as last sent, its uptime aside
  std::chrono::steady_clock::time_point last_ring_status;
};

Events& Station() {
  static Events events;
  return events;
}

void Tell(const std::string& line) {
  std::fprintf(stderr, "quarne: %s\n", line.c_str());
  TraceEvent(line);
}

int Digits(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count && i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') value = value * 10 + (text[i] - '0');
  return value;
}

// The day of the day file, from its DDMMYYYY stamp.
EventDate StationDate(const StationState& state) {
  const std::string_view stamp = state.day.DayStamp.view();
  return {Digits(stamp, 4, 4), Digits(stamp, 2, 2), Digits(stamp, 0, 2)};
}

StatusEvent StatusOf(const StationState& state, StationActivity activity) {
  StatusEvent status;
  status.activity = activity;
  // The station's own test for its signal-lost warning, as the snapshot's.
  status.signal = !(state.block.FluxText == "0" && state.block.Midrange == 0);
  status.sampling_count = state.settings.SamplingCount;
  status.threshold = state.settings.Threshold;
  status.hour_count = state.hour.EchoCount;
  status.uptime_s = static_cast<std::int64_t>(Backend().NowMicroseconds() / 1'000'000);
  return status;
}

// The same status but for the figures that move with every echo and every second.
bool SameState(const StatusEvent& a, const StatusEvent& b) {
  return a.activity == b.activity && a.signal == b.signal && a.sampling_count == b.sampling_count &&
         a.threshold == b.threshold;
}

void Push(StationEventKind kind, const ShortText& json) {
  Events& events = Station();
  if (events.board) events.board->events.Push(kind, json);
}

void SendStatus(const StationState& state, bool even_unchanged) {
  Events& events = Station();
  const StatusEvent status = StatusOf(state, events.activity);
  const auto now = std::chrono::steady_clock::now();
  const bool news = !events.last_status || !SameState(*events.last_status, status);
  if (!news && !even_unchanged && now - events.last_ring_status < RingStatusInterval) return;
  // The broker's thread sends it again every minute by itself.
  if (news && events.mqtt) events.mqtt->PublishStatus(status);
  Push(StationEventKind::Status, EventJson(status));
  events.last_status = status;
  events.last_ring_status = now;
}

// `counted_after`: the block's counted echoes after this one, already in the hour's count.
EchoEvent EchoOf(const StationState& state, const BlockResult& result, std::size_t echo, int counted_after) {
  const CalendarTime utc = CalendarAt(Backend().WallClock(), ClockZone::Universal);
  EchoEvent e;
  e.utc_date = {utc.year, utc.month, utc.day};
  e.utc_hour = utc.hour;
  e.utc_minute = utc.minute;
  e.utc_second = utc.second;
  e.utc_hundredths = utc.hundredths;
  e.date = StationDate(state);
  e.hour = state.hour.CurrentHour;
  // The hour's count has grown by all of the block's echoes already.
  e.count = state.hour.EchoCount - counted_after;
  e.flux = result.flux;
  e.dispersion = result.dispersion;
  e.peak = result.echoes[echo].peak;
  e.threshold = result.threshold;
  if (result.sample_period_s > 0.0)
    e.duration_s = result.sample_period_s * (result.echoes[echo].end - result.echoes[echo].start);
  return e;
}

// After the hour's count in the list, so that the count has grown when an echo is told.
class StationEventsOutput final : public EchoOutput {
 public:
  void OnBlock(StationState& state, const BlockResult& result) override {
    Events& events = Station();
    const std::size_t echoes = std::min<std::size_t>(result.echo_count, result.echoes.size());
    int counted_after = 0;
    for (std::size_t echo = 0; echo < echoes; ++echo) counted_after += Counted(result.echoes[echo].kind) ? 1 : 0;
    for (std::size_t echo = 0; echo < echoes; ++echo) {
      // Clicks, aircraft and changes of level are set aside: they are not the sky's echoes.
      if (!Counted(result.echoes[echo].kind)) continue;
      --counted_after;
      const ShortText json = EventJson(EchoOf(state, result, echo, counted_after));
      if (events.mqtt) events.mqtt->PublishEcho(json);
      Push(StationEventKind::Echo, json);
    }
  }
  void OnBlockEnd(const StationState& state) override { SendStatus(state, false); }
  void OnHourWritten(StationState& state, HourWritten written) override {
    if (!written.hour_ended) return;
    Events& events = Station();
    const HourEvent hour{StationDate(state), state.hour.CurrentHour, state.hour.EchoCount,
                         CurrentClockZone() == ClockZone::Universal};
    const ShortText json = EventJson(hour);
    if (events.mqtt) events.mqtt->PublishHour(json);
    Push(StationEventKind::Hour, json);
  }
};

void AddOutputOnce() {
  Events& events = Station();
  if (events.output_added) return;
  AddEchoOutput(std::make_unique<StationEventsOutput>());
  events.output_added = true;
}

}  // namespace

void StartStationEvents(const StationRecord* record) {
  if (record == nullptr || !record->mqtt.Configured()) return;
  Events& events = Station();
  events.mqtt = std::make_unique<MqttPublisher>(record->mqtt);
  AddOutputOnce();
}

void StreamEventsOn(std::shared_ptr<SnapshotBoard> board) {
  Station().board = std::move(board);
  AddOutputOnce();
}

void NoteActivity(const StationState& state, StationActivity activity) {
  Events& events = Station();
  if (!events.output_added) return;
  events.activity = activity;
  SendStatus(state, false);
}

void PassOnMqttReports() {
  Events& events = Station();
  if (!events.mqtt) return;
  for (const std::string& line : events.mqtt->TakeReports()) {
    // A first connection is no news for the observer; only the trace keeps it.
    if (line.starts_with("MQTT connected to ") && !line.ends_with(" again"))
      TraceEvent(line);
    else
      Tell(line);
  }
}

void FinishStationEvents(const StationState& state) {
  Events& events = Station();
  if (!events.output_added) return;
  NoteActivity(state, StationActivity::Stopped);
  if (!events.mqtt) return;
  events.mqtt->Finish();
  PassOnMqttReports();
}

}  // namespace quarne
