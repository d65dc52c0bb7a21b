#include "status_page/status_json.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

#include "status_page/text_escapes.h"
#include "status_page/time_texts.h"

namespace quarne {

namespace {

// An object written member by member, in order.
class JsonObject {
 public:
  void Raw(std::string_view name, std::string_view value) {
    text_ += text_.empty() ? "{\n  " : ",\n  ";
    text_ += JsonString(name);
    text_ += ": ";
    text_ += value;
  }
  void Text(std::string_view name, std::optional<std::string_view> value) {
    Raw(name, value ? JsonString(*value) : "null");
  }
  void Integer(std::string_view name, std::optional<std::int64_t> value) {
    Raw(name, value ? std::to_string(*value) : "null");
  }
  void Boolean(std::string_view name, std::optional<bool> value) {
    Raw(name, value ? (*value ? "true" : "false") : "null");
  }
  // The shortest text that reads back as the same double; null when not finite.
  void Number(std::string_view name, std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return Raw(name, "null");
    char digits[32];
    const auto result = std::to_chars(digits, digits + sizeof digits, *value);
    Raw(name, std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
  }
  std::string Finish() { return text_.empty() ? "{}\n" : text_ + "\n}\n"; }

 private:
  std::string text_;
};

std::string HourCounts(const StationSnapshot& s, bool known) {
  std::string list = "[";
  for (std::size_t hour = 0; hour < s.today.size(); ++hour) {
    if (hour > 0) list += ", ";
    list += known && s.today[hour] ? std::to_string(*s.today[hour]) : "null";
  }
  return list + "]";
}

template <typename T>
std::optional<T> Known(bool known, T value) {
  return known ? std::optional<T>(value) : std::nullopt;
}

}  // namespace

std::string StatusJson(const StationSnapshot& s, const PageFacts& facts) {
  const bool known = s.published > 0;
  const std::optional<std::string> day = known ? IsoDayOfStamp(s.day_stamp.view()) : std::nullopt;
  const std::optional<std::string> time = Known(known, IsoUtcText(s.wall_clock_s));
  const std::optional<std::string> last_echo =
      known && s.last_echo_s ? std::optional<std::string>(IsoUtcText(*s.last_echo_s)) : std::nullopt;
  JsonObject json;
  json.Integer("published", static_cast<std::int64_t>(s.published));
  json.Boolean("acquiring", Acquiring(facts));
  json.Number("snapshot_age_s", facts.snapshot_age_s);
  json.Text("time", time);
  json.Boolean("utc", Known(known, s.universal_time));
  json.Text("day", day);
  json.Integer("current_hour", Known<std::int64_t>(known, s.current_hour));
  json.Integer("hour_count", Known<std::int64_t>(known, s.hour_count));
  json.Raw("today", HourCounts(s, known));
  // What the event rule set aside in the running hour, not in hour_count.
  json.Integer("hour_clicks", Known<std::int64_t>(known, s.hour_clicks));
  json.Integer("hour_aircraft", Known<std::int64_t>(known, s.hour_aircraft));
  json.Text("port", Known<std::string_view>(known, s.port.view()));
  json.Number("sampling_count", Known(known, s.sampling_count));
  json.Integer("threshold", Known<std::int64_t>(known, s.threshold));
  json.Integer("flux", Known<std::int64_t>(known, s.flux));
  json.Integer("dispersion", Known<std::int64_t>(known, s.dispersion));
  json.Text("signal", Known<std::string_view>(known, s.signal ? "ok" : "lost"));
  json.Boolean("raw_recording", Known(known, s.raw_recording));
  json.Text("last_echo", last_echo);
  json.Integer("uptime_s", Known(known, s.uptime_s));
  json.Raw("disk_free_bytes", facts.disk_free_bytes ? std::to_string(*facts.disk_free_bytes) : "null");
  json.Text("day_file", Known<std::string_view>(known, s.day_file.view()));
  json.Text("monthly_report", Known<std::string_view>(known, s.monthly_report.view()));
  json.Text("record_problem", s.record_problem.empty() ? std::nullopt : std::optional(s.record_problem.view()));
  return json.Finish();
}

}  // namespace quarne
