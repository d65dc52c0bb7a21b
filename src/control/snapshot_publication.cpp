#include "control/snapshot_publication.h"

#include "control/echo_outputs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <utility>

#include "control/network_report_output.h"
#include "machine/backend.h"
#include "machine/clock.h"
#include "screen/screen_copy.h"
#include "control/station_state.h"

namespace quarne {

namespace {

struct Publication {
  std::shared_ptr<SnapshotBoard> board;
  std::uint64_t published = 0;
  std::uint64_t screen_copies = 0;
  std::int64_t copied_ns = 0;
  // The area each slot of the board's screen lacks; all of it until first written.
  std::array<std::optional<PixelArea>, LatestCopy<ScreenCopy>::Slots> screen_lacks{
      WholeScreenArea(), WholeScreenArea(), WholeScreenArea()};
  DayCounts day{};
  bool day_noted = false;
  int previous_hour = -1;
  int previous_count = 0;
  std::optional<std::int64_t> last_echo_s;
  std::uint64_t echoes = 0;
  int hour_clicks = 0, hour_aircraft = 0;  // set aside since the hour began
  std::uint64_t uploads_sent = 0, uploads_failed = 0;
  ShortText last_upload;
  bool last_upload_sent = false;
  std::optional<std::int64_t> last_upload_s;
  std::int64_t calibration_looked_ns = 0;
};

Publication& Loop() {
  static Publication publication;
  return publication;
}

std::int64_t SteadyNowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsHourOfTheDay(int hour) { return hour >= 0 && hour < HoursPerDay; }

// An echo shows as a count that grew since the last block, or, across a change of hour,
// as the finished hour's written count above its last one (the first block of a new day
// has only the new day's file to go by).
bool EchoSinceLastBlock(const Publication& p, int hour, int count) {
  if (hour == p.previous_hour) return count > p.previous_count;
  if (!IsHourOfTheDay(p.previous_hour) || !p.day_noted) return false;
  return p.day.hours[static_cast<std::size_t>(p.previous_hour)].count > p.previous_count;
}

// The echoes since the last block: the count's growth, or across a change of hour the
// finished hour's written growth and the new hour's count.
std::uint64_t EchoesSinceLastBlock(const Publication& p, int hour, int count) {
  if (hour == p.previous_hour) return static_cast<std::uint64_t>(std::max(count - p.previous_count, 0));
  const int finished = IsHourOfTheDay(p.previous_hour) && p.day_noted
                           ? p.day.hours[static_cast<std::size_t>(p.previous_hour)].count - p.previous_count
                           : 0;
  return static_cast<std::uint64_t>(std::max(finished, 0) + std::max(count, 0));
}

void KeepLastEcho(Publication& p, int hour, int count, std::int64_t now_s) {
  if (p.previous_hour >= 0 && EchoSinceLastBlock(p, hour, count)) p.last_echo_s = now_s;
  if (p.previous_hour >= 0) p.echoes += EchoesSinceLastBlock(p, hour, count);
  p.previous_hour = hour;
  p.previous_count = count;
}

// Hours the day file has no count for are empty; the running hour's is the live count.
void FillToday(const Publication& p, const StationState& state, StationSnapshot& s) {
  for (std::size_t hour = 0; hour < s.today.size(); ++hour) {
    const HourCount& line = p.day.hours[hour];
    s.today[hour] = p.day_noted ? line.known() : std::nullopt;
  }
  if (IsHourOfTheDay(state.hour.CurrentHour))
    s.today[static_cast<std::size_t>(state.hour.CurrentHour)] = state.hour.EchoCount;
}

struct BlockEndTime {
  std::int64_t steady_ns;
  std::int64_t wall_clock_s;
};

void FillFigures(const Publication& p, const StationState& state, BlockEndTime now, StationSnapshot& s) {
  s.published = p.published;
  s.published_steady_ns = now.steady_ns;
  s.wall_clock_s = now.wall_clock_s;
  s.uptime_s = static_cast<std::int64_t>(Backend().NowMicroseconds() / 1'000'000);
  s.port = state.settings.PortName;
  s.day_stamp = state.day.DayStamp;
  s.day_file = state.day.DayFile;
  s.monthly_report = state.day.MonthlyReport;
  s.universal_time = CurrentClockZone() == ClockZone::Universal;
  s.current_hour = state.hour.CurrentHour;
  s.hour_count = state.hour.EchoCount;
  s.hour_clicks = p.hour_clicks;
  s.hour_aircraft = p.hour_aircraft;
  FillToday(p, state, s);
  s.sampling_count = state.settings.SamplingCount;
  s.threshold = state.settings.Threshold;
  s.flux = state.block.Flux;
  s.dispersion = state.block.Dispersion;
  // The station's own test for its signal-lost warning.
  s.signal = !(state.block.FluxText == "0" && state.block.Midrange == 0);
  s.raw_recording = state.settings.RawRecording;
  s.last_echo_s = p.last_echo_s;
  s.echoes_since_start = p.echoes;
  s.uploads_sent = p.uploads_sent;
  s.uploads_failed = p.uploads_failed;
  s.last_upload = p.last_upload;
  s.last_upload_sent = p.last_upload_sent;
  s.last_upload_s = p.last_upload_s;
  s.record_problem = StationRecordProblemText();
}

void Extend(std::optional<PixelArea>& area, const PixelArea& more) {
  if (!area) {
    area = more;
    return;
  }
  area->left = std::min(area->left, more.left);
  area->top = std::min(area->top, more.top);
  area->right = std::max(area->right, more.right);
  area->bottom = std::max(area->bottom, more.bottom);
}

// Unwatched, a copy now and then all the same: a first look at the page while the loop
// is elsewhere (paused, calibrating) finds the screen of its last blocks.
constexpr std::int64_t UnwatchedCopyIntervalNs = 60'000'000'000;

// Only what changed is copied: into the slot being written, the area it lacks since it
// was last written.
void CopyScreenWhenDue(Publication& p, std::int64_t now_ns) {
  ScreenWatch& watch = p.board->screen_watch;
  const bool first = p.screen_copies == 0;
  if (!first && !watch.Watched(now_ns) && now_ns - p.copied_ns < UnwatchedCopyIntervalNs) return;
  const std::optional<PixelArea> changed = TakeScreenChangeForCopy();
  if (changed)
    for (std::optional<PixelArea>& lacks : p.screen_lacks) Extend(lacks, *changed);
  if (first || changed) {
    std::optional<PixelArea>& lacks = p.screen_lacks[p.board->screen.WritingSlot()];
    const std::uint64_t copies = ++p.screen_copies;
    p.board->screen.Publish([&](ScreenCopy& copy) {
      if (lacks) CopyScreenArea(copy.pixels.data(), *lacks);
      copy.copies = copies;
      copy.copied_steady_ns = now_ns;
    });
    lacks.reset();
    p.copied_ns = now_ns;
  }
  watch.UpToDate(now_ns);
}

// A calibration calls at every sample: the clock is read for each, the screen looked at
// no more often than this.
constexpr std::int64_t CalibrationLookIntervalNs = 100'000'000;

// Published once the block end has made any change of hour, so that the page sees
// the new hour's count; a block that recalibrates publishes nothing.
class SnapshotOutput final : public EchoOutput {
 public:
  void OnBlock(StationState&, const BlockResult& result) override {
    Publication& p = Loop();
    for (std::size_t echo = 0; echo < result.echo_count; ++echo) {
      p.hour_clicks += result.echoes[echo].kind == EchoKind::Click;
      p.hour_aircraft += result.echoes[echo].kind == EchoKind::Aircraft;
    }
  }
  void OnBlockEnd(const StationState& state) override { PublishSnapshot(state); }
  // As the hour's count: a block's before the change of hour are the finished hour's.
  void OnHourWritten(StationState&, HourWritten written) override {
    if (!written.hour_ended) return;
    Loop().hour_clicks = 0;
    Loop().hour_aircraft = 0;
  }
};

}  // namespace

std::unique_ptr<EchoOutput> MakeSnapshotOutput() { return std::make_unique<SnapshotOutput>(); }

void PublishOn(std::shared_ptr<SnapshotBoard> board) {
  Publication& p = Loop();
  // The day's counts stay: they were noted at the hour start, whoever reads them.
  Publication fresh;
  fresh.board = std::move(board);
  fresh.day = p.day;
  fresh.day_noted = p.day_noted;
  p = std::move(fresh);
}

void NoteDayCounts(const DayCounts& counts) {
  Publication& p = Loop();
  p.day = counts;
  p.day_noted = true;
}

void NoteUploadOutcome(std::string_view line, bool sent) {
  Publication& p = Loop();
  ++(sent ? p.uploads_sent : p.uploads_failed);
  p.last_upload = line;
  p.last_upload_sent = sent;
  p.last_upload_s = Backend().WallClock().seconds;
}

void PublishSnapshot(const StationState& state) {
  Publication& p = Loop();
  if (!p.board) return;
  const BlockEndTime now{SteadyNowNs(), Backend().WallClock().seconds};
  ++p.published;
  KeepLastEcho(p, state.hour.CurrentHour, state.hour.EchoCount, now.wall_clock_s);
  p.board->figures.Publish([&](StationSnapshot& s) { FillFigures(p, state, now, s); });
  CopyScreenWhenDue(p, now.steady_ns);
}

void PublishCalibrationScreen() {
  Publication& p = Loop();
  if (!p.board) return;
  const std::int64_t now_ns = SteadyNowNs();
  if (p.screen_copies > 0 && now_ns - p.calibration_looked_ns < CalibrationLookIntervalNs) return;
  p.calibration_looked_ns = now_ns;
  CopyScreenWhenDue(p, now_ns);
}

}  // namespace quarne
