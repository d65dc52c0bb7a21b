#include "status_page/metrics_text.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace quarne {

namespace {

std::string NumberText(double value) {
  if (!std::isfinite(value)) return "NaN";
  // Whole numbers in full: byte counts read better as 4100000000 than as 4.1e+09.
  if (value == std::floor(value) && std::fabs(value) < 9.0e15) return std::to_string(static_cast<long long>(value));
  char digits[32];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, static_cast<std::size_t>(result.ptr - digits));
}

class Metrics {
 public:
  void Family(std::string_view name, std::string_view type, std::string_view help) {
    text_ += "# HELP " + std::string(name) + " " + std::string(help) + "\n# TYPE " + std::string(name) + " " +
             std::string(type) + "\n";
  }
  void Sample(std::string_view name, double value, std::string_view labels = {}) {
    text_ += std::string(name) + std::string(labels) + " " + NumberText(value) + "\n";
  }
  void One(std::string_view name, std::string_view type, std::string_view help, double value) {
    Family(name, type, help);
    Sample(name, value);
  }
  std::string Finish() { return std::move(text_); }

 private:
  std::string text_;
};

}  // namespace

std::string MetricsText(const StationSnapshot& s, const PageFacts& facts) {
  Metrics m;
  if (s.published > 0) {
    m.One("quarne_echoes_total", "counter", "Echoes counted since the program started.",
          static_cast<double>(s.echoes_since_start));
    m.One("quarne_hour_echoes", "gauge", "Echoes counted in the running hour.", s.hour_count);
    m.One("quarne_current_hour", "gauge", "The running hour in the station's clock (0 to 23).", s.current_hour);
    m.One("quarne_signal_ok", "gauge", "1 while the receiver's signal comes in, 0 when it is lost.", s.signal ? 1 : 0);
    m.One("quarne_sampling_count", "gauge", "Samples taken per block.", s.sampling_count);
    m.One("quarne_threshold", "gauge", "The detection threshold.", s.threshold);
    m.One("quarne_flux", "gauge", "The last block's mean.", s.flux);
    m.One("quarne_dispersion", "gauge", "The last block's dispersion.", s.dispersion);
    m.One("quarne_uptime_seconds", "gauge", "Seconds since the program started, in the station's time.",
          static_cast<double>(s.uptime_s));
    m.Family("quarne_uploads_total", "counter", "Uploads of the network's reports since the start, by outcome.");
    m.Sample("quarne_uploads_total", static_cast<double>(s.uploads_sent), "{result=\"ok\"}");
    m.Sample("quarne_uploads_total", static_cast<double>(s.uploads_failed), "{result=\"failed\"}");
  }
  if (facts.snapshot_age_s)
    m.One("quarne_snapshot_age_seconds", "gauge", "Real seconds since the station last ended a block.",
          *facts.snapshot_age_s);
  if (facts.disk_free_bytes)
    m.One("quarne_disk_free_bytes", "gauge", "Bytes left for the station's files on their file system.",
          static_cast<double>(*facts.disk_free_bytes));
  return m.Finish();
}

}  // namespace quarne
