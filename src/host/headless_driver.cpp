#include "host/headless_driver.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>
#include <utility>

#include "host/key_table.h"
#include "host/screenless_backend.h"
#include "machine/keyboard.h"
#include "machine/orderly_end.h"
#include "machine/png_writer.h"
#include "machine/pointer_driver.h"
#include "machine/runtime_error.h"

namespace quarne {

namespace {

// ---- Parsing -------------------------------------------------------------------

std::vector<std::string> LineTokens(std::string_view line) {
  std::vector<std::string> tokens;
  std::size_t pos = 0;
  while (pos < line.size()) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t' || line[pos] == '\r')) ++pos;
    if (pos >= line.size() || line[pos] == '#') break;  // a token that starts with '#' opens a comment
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t' && line[pos] != '\r') ++pos;
    tokens.emplace_back(line.substr(start, pos - start));
  }
  return tokens;
}

// Seconds with up to six decimals kept exactly; further digits are dropped.
std::optional<std::uint64_t> ParseSecondsAsMicroseconds(std::string_view text) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (whole.empty() && fraction.empty()) return std::nullopt;
  auto all_digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }); };
  if (!all_digits(whole) || !all_digits(fraction) || whole.size() > 12) return std::nullopt;
  std::uint64_t us = 0;
  for (const char c : whole) us = us * 10 + static_cast<std::uint64_t>(c - '0');
  us *= 1000000;
  std::uint64_t scale = 100000;
  for (std::size_t i = 0; i < fraction.size() && i < 6; ++i, scale /= 10)
    us += static_cast<std::uint64_t>(fraction[i] - '0') * scale;
  return us;
}

std::optional<long> ParseInteger(std::string_view text, long lowest, long highest) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc{} || ptr != end || value < lowest || value > highest) return std::nullopt;
  return value;
}

constexpr long CoordinateLimit = 32767;

// What is wrong with an event's arguments, or empty when nothing is.
std::string ArgumentProblem(const std::string& command, const std::vector<std::string>& args) {
  auto count_is = [&](std::size_t n) { return args.size() == n; };
  auto coordinates_ok = [&] {
    return count_is(2) && ParseInteger(args[0], -CoordinateLimit, CoordinateLimit) &&
           ParseInteger(args[1], -CoordinateLimit, CoordinateLimit);
  };
  if (command == "key") {
    if (args.empty()) return "\"key\" needs at least one key name";
    for (const std::string& name : args)
      if (!KeyCodesForName(name)) return "unknown key name \"" + name + "\"";
    return {};
  }
  if (command == "code") {
    if (args.empty()) return "\"code\" needs at least one code";
    for (const std::string& code : args)
      if (!ParseInteger(code, 0, 255)) return "\"" + code + "\" is not a key code from 0 to 255";
    return {};
  }
  if (command == "move" || command == "press" || command == "click")
    return coordinates_ok() ? std::string{} : "\"" + command + "\" needs two whole numbers X Y";
  if (command == "release" || command == "close")
    return count_is(0) ? std::string{} : "\"" + command + "\" takes no arguments";
  if (command == "buttons")
    return count_is(1) && ParseInteger(args[0], 0, 7) ? std::string{}
                                                       : "\"buttons\" needs one mask from 0 to 7";
  if (command == "shot") return count_is(1) ? std::string{} : "\"shot\" needs one file name";
  return "unknown command \"" + command + "\"";
}

// ---- The backend -----------------------------------------------------------------

enum class EventKind { Keys, Codes, Move, Press, Release, Buttons, Click, Shot, Close };

struct HeadlessEvent {
  std::uint64_t at_us = 0;
  EventKind kind = EventKind::Close;
  std::vector<std::vector<std::uint8_t>> key_codes;  // one entry per key name or code
  int x = 0, y = 0;
  std::uint16_t mask = 0;
  std::string file;
};

HeadlessEvent ToHeadlessEvent(const ScriptEvent& event) {
  HeadlessEvent out;
  out.at_us = event.at_us;
  const std::string& c = event.command;
  auto number = [&](std::size_t i) { return static_cast<int>(*ParseInteger(event.args[i], -CoordinateLimit, 65535)); };
  if (c == "key") {
    out.kind = EventKind::Keys;
    for (const std::string& name : event.args) out.key_codes.push_back(*KeyCodesForName(name));
  } else if (c == "code") {
    out.kind = EventKind::Codes;
    for (std::size_t i = 0; i < event.args.size(); ++i)
      out.key_codes.push_back({static_cast<std::uint8_t>(number(i))});
  } else if (c == "move" || c == "press" || c == "click") {
    out.kind = c == "move" ? EventKind::Move : c == "press" ? EventKind::Press : EventKind::Click;
    out.x = number(0);
    out.y = number(1);
  } else if (c == "release") {
    out.kind = EventKind::Release;
  } else if (c == "buttons") {
    out.kind = EventKind::Buttons;
    out.mask = static_cast<std::uint16_t>(number(0));
  } else if (c == "shot") {
    out.kind = EventKind::Shot;
    out.file = event.args[0];
  } else {
    out.kind = EventKind::Close;
  }
  return out;
}

void TakeScreenShot(const std::string& file) {
  if (WriteScreenPng(file)) return;
  const int error_number = errno;
  const bool denied = error_number == EACCES || error_number == EROFS || error_number == EPERM;
  RunTimeError(denied ? AccessDenied : DiskWriteError, file);
}

void Fire(const HeadlessEvent& event) {
  switch (event.kind) {
    case EventKind::Keys:
    case EventKind::Codes:
      for (const auto& codes : event.key_codes) QueueKeyCodes(codes);
      break;
    case EventKind::Move: PointerDeviceMoved(event.x, event.y); break;
    case EventKind::Press:
      PointerDeviceMoved(event.x, event.y);
      PointerDeviceButtons(1);
      break;
    case EventKind::Release: PointerDeviceButtons(0); break;
    case EventKind::Buttons: PointerDeviceButtons(event.mask); break;
    case EventKind::Click: PointerDeviceClick(event.x, event.y); break;
    case EventKind::Shot: TakeScreenShot(event.file); break;
    case EventKind::Close: RequestOrderlyEnd(); break;
  }
}

class HeadlessBackend final : public ScreenlessBackend {
 public:
  explicit HeadlessBackend(HeadlessOptions options) : start_(options.start_local) {
    Append(options.script);
  }

  void Append(const std::vector<ScriptEvent>& script) {
    for (const ScriptEvent& event : script) events_.push_back(ToHeadlessEvent(event));
  }

  void OnServiceCall(ServiceCall call) override {
    if (call != ServiceCall::Delay) now_us_ += HeadlessServiceCallCostUs;
    if (next_ < events_.size() && events_[next_].at_us <= now_us_) FireEventsUpTo(now_us_);
  }

  // Nothing but the script can ever bring input, so an exhausted script ends the run.
  void WaitForInput() override {
    if (next_ >= events_.size()) {
      RequestOrderlyEnd();
      return;
    }
    now_us_ = std::max(now_us_, events_[next_].at_us);
    FireEventsUpTo(now_us_);
  }

  void Delay(std::uint32_t delay_ms) override {
    const std::uint64_t end_us = now_us_ + std::uint64_t{delay_ms} * 1000;
    while (next_ < events_.size() && events_[next_].at_us <= end_us) {
      now_us_ = std::max(now_us_, events_[next_].at_us);
      Fire(events_[next_++]);
    }
    now_us_ = end_us;
  }

  std::uint64_t NowMicroseconds() override { return now_us_; }
  void SpendMicroseconds(std::uint64_t cost_us) override { now_us_ += cost_us; }

  WallClockInstant WallClock() override {
    return WallClockInstant{static_cast<std::int64_t>(start_) + static_cast<std::int64_t>(now_us_ / 1000000),
                            static_cast<std::int32_t>(now_us_ % 1000000) * 1000};
  }


 private:
  // In file order: an event waits for the ones before it, whatever its own time.
  void FireEventsUpTo(std::uint64_t time_us) {
    while (next_ < events_.size() && events_[next_].at_us <= time_us) Fire(events_[next_++]);
  }

  std::time_t start_;  // the wall clock at virtual 0
  std::uint64_t now_us_ = 0;
  std::vector<HeadlessEvent> events_;
  std::size_t next_ = 0;
};

}  // namespace

std::optional<std::vector<ScriptEvent>> ParseScript(const std::string& text, std::string& error) {
  std::vector<ScriptEvent> events;
  std::istringstream lines(text);
  std::string line;
  for (int line_number = 1; std::getline(lines, line); ++line_number) {
    std::vector<std::string> tokens = LineTokens(line);
    if (tokens.empty()) continue;
    const auto at_us = ParseSecondsAsMicroseconds(tokens[0]);
    if (!at_us) {
      error = "line " + std::to_string(line_number) + ": \"" + tokens[0] +
              "\" is not a time in seconds (such as 0 or 1.5)";
      return std::nullopt;
    }
    if (tokens.size() < 2) {
      error = "line " + std::to_string(line_number) + ": a command must follow the time";
      return std::nullopt;
    }
    ScriptEvent event;
    event.at_us = *at_us;
    event.command = tokens[1];
    event.args.assign(tokens.begin() + 2, tokens.end());
    event.line = line_number;
    if (const std::string problem = ArgumentProblem(event.command, event.args); !problem.empty()) {
      error = "line " + std::to_string(line_number) + ": " + problem;
      return std::nullopt;
    }
    events.push_back(std::move(event));
  }
  return events;
}

std::unique_ptr<PlatformBackend> MakeHeadlessBackend(HeadlessOptions options) {
  return std::make_unique<HeadlessBackend>(std::move(options));
}

bool AppendHeadlessEvents(const std::vector<ScriptEvent>& events) {
  if (!BackendInstalled()) return false;
  auto* headless = dynamic_cast<HeadlessBackend*>(&Backend());
  if (headless == nullptr) return false;
  headless->Append(events);
  return true;
}

}  // namespace quarne
