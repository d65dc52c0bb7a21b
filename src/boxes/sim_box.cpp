#include "boxes/sim_box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "machine/backend.h"
#include "boxes/box_lines.h"
#include "machine/trace.h"

namespace quarne {

namespace {

using namespace box_lines;

constexpr std::uint64_t NoEdge = std::numeric_limits<std::uint64_t>::max();
constexpr double Never = std::numeric_limits<double>::infinity();

// The receiver's audio on a weak signal: far below what 30000 reads can lift to a level.
constexpr double WeakSignalFactor = 1.0 / 400.0;
// A pulse stays high this share of the floor's period: short enough that even a
// saturating echo's pulses fall between two rises.
constexpr double PulseWidthShare = 0.1;

// The floor's envelope is held for ten of its pulses at a time (a millisecond at the
// default rate); its fluctuation from one such span to the next averages, over the
// dozen spans of a calibrated sample, into a counting noise of about 5 % of the level.
constexpr double PulsesPerNoiseSegment = 10.0;
constexpr double NoiseDeviation = 0.17;
constexpr double LowestNoiseFactor = 0.05;

// The floor's slow drift: two slow swings of a few per cent.
constexpr double DriftAmplitudes[2] = {0.04, 0.025};
constexpr double DriftPeriodsS[2] = {2820.0, 660.0};

// The daily meteor curve: the hourly rate swings by this share around its mean,
// highest at 06:00 local time and lowest at 18:00.
constexpr double DailySwing = 0.6;
constexpr double DailyPeakHour = 6.0;

// Echo peaks follow a power law, many faint and few strong, from barely above the
// noise to far past the clamp (a peak excess of 1 doubles the floor: 255 on a
// calibrated station).
constexpr double FaintestPeakExcess = 0.05;
constexpr double StrongestPeakExcess = 3.0;
constexpr double PeakPowerLaw = 0.8;
constexpr double ShortestRiseUs = 10e3, LongestRiseUs = 40e3;
constexpr double ShortestDecayUs = 0.1e6, LongestDecayUs = 3.0e6;
constexpr double NegligibleExcess = 1e-3;

// Reads that stop for longer than this (a pause, a screen waiting for a key) do not
// replay the time they missed: the box goes on from the read that comes back, and
// echoes that would have started in between are not drawn.
constexpr double ReadGapLimitUs = 200e3;

constexpr std::uint64_t NoiseStream = 0x6E6F697365ULL;
constexpr std::uint64_t EchoStream = 0x6563686F6573ULL;

std::uint64_t EdgeTickAtOrAfter(double time_us) {
  return static_cast<std::uint64_t>(std::ceil(time_us));
}

bool ParseWhole(std::string_view text, std::uint64_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size() && !text.empty();
}

bool ParseDecimal(std::string_view text, double& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value,
                                      std::chars_format::fixed);
  return result.ec == std::errc{} && result.ptr == text.data() + text.size() && !text.empty() &&
         std::isfinite(value);
}

bool ApplySimKey(std::string_view key, std::string_view value, SimBoxSettings& settings,
                 std::string& error) {
  const std::string item = std::string(key) + "=" + std::string(value);
  if (key == "seed") {
    if (ParseWhole(value, settings.seed)) return true;
    error = "sim: " + item + " is not a whole number";
  } else if (key == "echoes") {
    if (ParseDecimal(value, settings.echoes_per_hour) && settings.echoes_per_hour >= 0.0) return true;
    error = "sim: " + item + " is not a number of echoes per hour (0 or more)";
  } else if (key == "signal") {
    if (value == "normal") settings.signal = SimSignal::Normal;
    else if (value == "weak") settings.signal = SimSignal::Weak;
    else if (value == "none") settings.signal = SimSignal::None;
    else error = "sim: " + item + " is not normal, weak or none";
    return error.empty();
  } else if (key == "read-us") {
    std::uint64_t cost_us = 0;
    if (ParseWhole(value, cost_us) && cost_us >= 1 && cost_us <= 1'000'000) {
      settings.read_cost_us = static_cast<std::uint32_t>(cost_us);
      return true;
    }
    error = "sim: " + item + " is not a read cost in whole microseconds (1 to 1000000)";
  } else if (key == "rate") {
    if (ParseDecimal(value, settings.floor_rate_hz) && settings.floor_rate_hz > 0.0 &&
        settings.floor_rate_hz <= 1e9) {
      return true;
    }
    error = "sim: " + item + " is not a pulse rate in Hz (above 0)";
  } else {
    error = "sim: unknown key \"" + std::string(key) + "\" (seed, echoes, signal, read-us, rate)";
  }
  return false;
}

}  // namespace

std::optional<SimBoxSettings> ParseSimBoxSettings(std::string_view keys, std::string& error) {
  SimBoxSettings settings;
  if (keys.empty()) return settings;
  std::size_t start = 0;
  while (start <= keys.size()) {
    const std::size_t comma = std::min(keys.find(',', start), keys.size());
    const std::string_view item = keys.substr(start, comma - start);
    const std::size_t equals = item.find('=');
    if (equals == std::string_view::npos) {
      error = "sim: \"" + std::string(item) + "\" is not key=value";
      return std::nullopt;
    }
    if (!ApplySimKey(item.substr(0, equals), item.substr(equals + 1), settings, error)) {
      return std::nullopt;
    }
    start = comma + 1;
  }
  return settings;
}

SimBox::SimBox(const SimBoxSettings& settings)
    : next_edge_us_(NoEdge),
      read_cost_us_(settings.read_cost_us),
      settings_(settings),
      floor_rate_hz_(settings.signal == SimSignal::Weak ? settings.floor_rate_hz * WeakSignalFactor
                                                        : settings.floor_rate_hz),
      pulse_width_us_(PulseWidthShare * 1e6 / settings.floor_rate_hz),
      noise_segment_us_(PulsesPerNoiseSegment * 1e6 / settings.floor_rate_hz),
      noise_random_(settings.seed ^ NoiseStream),
      echo_random_(settings.seed ^ EchoStream) {
  for (double& phase : drift_phases_) phase = noise_random_.Uniform(0.0, 2.0 * std::numbers::pi);
}

void SimBox::WriteModemControl(std::uint8_t value) {
  const bool power = (value & PoweringLines) == PoweringLines && settings_.signal != SimSignal::None;
  if (power && !powered_) PowerOn(Backend().NowMicroseconds());
  if (!power && powered_) PowerOff();
}

std::uint8_t SimBox::ReadModemStatus() {
  PlatformBackend& backend = Backend();
  backend.SpendMicroseconds(read_cost_us_);
  const std::uint64_t now_us = backend.NowMicroseconds();
  if (now_us < next_edge_us_) return now_us < cts_falls_us_ ? CtsHighStatus : QuietStatus;
  return TakeEdges(now_us);
}

void SimBox::PowerOn(std::uint64_t now_us) {
  powered_ = true;
  const LocalDateTime local = Backend().LocalTime();
  power_on_local_seconds_ =
      local.hour * 3600.0 + local.minute * 60.0 + local.second + local.hundredths / 100.0;
  power_on_us_ = static_cast<double>(now_us);
  active_echo_count_ = 0;
  generator_us_ = power_on_us_;
  segment_end_us_ = power_on_us_;
  DrawNextEchoAfter(power_on_us_);
  next_edge_us_ = EdgeTickAtOrAfter(NextEdge());
  cts_falls_us_ = 0;
}

void SimBox::PowerOff() {
  powered_ = false;
  next_edge_us_ = NoEdge;
  cts_falls_us_ = 0;
}

// One or more rising edges have come since the previous read: the UART's latch holds
// one DCTS for all of them.
std::uint8_t SimBox::TakeEdges(std::uint64_t now_us) {
  const double now = static_cast<double>(now_us);
  double last_rise_us = static_cast<double>(next_edge_us_);
  if (now > last_rise_us + ReadGapLimitUs) SkipTo(now);
  double edge_us = NextEdge();
  while (edge_us <= now) {
    last_rise_us = edge_us;
    edge_us = NextEdge();
  }
  next_edge_us_ = EdgeTickAtOrAfter(edge_us);
  cts_falls_us_ = EdgeTickAtOrAfter(last_rise_us + pulse_width_us_);
  return RisingEdgeStatus;
}

void SimBox::SkipTo(double time_us) {
  generator_us_ = time_us;
  segment_end_us_ = time_us;
  while (next_echo_us_ < time_us) DrawNextEchoAfter(next_echo_us_);
}

double SimBox::NextEdge() {
  for (;;) {
    if (generator_us_ >= segment_end_us_) StartSegment(generator_us_);
    if (const auto edge_us = generator_.FirstEdge(segment_rate_hz_, generator_us_, segment_end_us_)) {
      generator_us_ = *edge_us;
      return *edge_us;
    }
    generator_us_ = segment_end_us_;
  }
}

void SimBox::StartSegment(double start_us) {
  StartDueEchoes(start_us);
  const auto ended = [start_us](const Echo& echo) { return echo.end_us <= start_us; };
  active_echo_count_ = static_cast<std::size_t>(
      std::remove_if(active_echoes_.begin(), active_echoes_.begin() + active_echo_count_, ended) -
      active_echoes_.begin());
  segment_end_us_ = std::min(start_us + noise_segment_us_, next_echo_us_);
  segment_rate_hz_ = floor_rate_hz_ * EnvelopeAt(0.5 * (start_us + segment_end_us_));
}

// The envelope relative to the floor's nominal level.
double SimBox::EnvelopeAt(double time_us) {
  const double seconds = (time_us - power_on_us_) / 1e6;
  double drift = 1.0;
  for (int i = 0; i < 2; ++i) {
    drift += DriftAmplitudes[i] *
             std::sin(2.0 * std::numbers::pi * seconds / DriftPeriodsS[i] + drift_phases_[i]);
  }
  const double noise = std::max(LowestNoiseFactor, 1.0 + NoiseDeviation * noise_random_.RoughNormal());
  return drift * noise + EchoExcessAt(time_us);
}

double SimBox::EchoExcessAt(double time_us) const {
  double excess = 0.0;
  for (std::size_t i = 0; i < active_echo_count_; ++i) {
    const Echo& echo = active_echoes_[i];
    const double since_start_us = time_us - echo.start_us;
    if (since_start_us < 0.0) continue;
    excess += since_start_us < echo.rise_us
                  ? echo.peak_excess * since_start_us / echo.rise_us
                  : echo.peak_excess * std::exp(-(since_start_us - echo.rise_us) / echo.decay_us);
  }
  return excess;
}

void SimBox::StartDueEchoes(double time_us) {
  while (next_echo_us_ <= time_us) {
    const Echo echo = DrawEcho(next_echo_us_);
    if (active_echo_count_ < MaxActiveEchoes) {
      active_echoes_[active_echo_count_++] = echo;
    } else {
      auto soonest_over = std::min_element(active_echoes_.begin(), active_echoes_.end(),
                                           [](const Echo& a, const Echo& b) { return a.end_us < b.end_us; });
      *soonest_over = echo;
    }
    if (TraceOpen()) {
      char line[64];
      std::snprintf(line, sizeof line, "sim-echo %.2f %.2f", 1.0 + echo.peak_excess, echo.decay_us / 1e6);
      TraceEvent(line);
    }
    DrawNextEchoAfter(next_echo_us_);
  }
}

// The next arrival of the Poisson process whose rate follows the daily curve, by
// thinning: candidates at the curve's highest rate, each kept with the share the
// curve gives its moment.
void SimBox::DrawNextEchoAfter(double time_us) {
  const double highest_per_hour = settings_.echoes_per_hour * (1.0 + DailySwing);
  if (highest_per_hour <= 0.0) {
    next_echo_us_ = Never;
    return;
  }
  const double mean_gap_us = 3600e6 / highest_per_hour;
  double candidate_us = time_us;
  do {
    candidate_us += echo_random_.Exponential(mean_gap_us);
  } while (echo_random_.Uniform() * highest_per_hour > MeteorRatePerHourAt(candidate_us));
  next_echo_us_ = candidate_us;
}

double SimBox::MeteorRatePerHourAt(double time_us) const {
  const double local_seconds = power_on_local_seconds_ + (time_us - power_on_us_) / 1e6;
  const double hour = std::fmod(local_seconds, 86400.0) / 3600.0;
  return settings_.echoes_per_hour *
         (1.0 + DailySwing * std::cos(2.0 * std::numbers::pi * (hour - DailyPeakHour) / 24.0));
}

SimBox::Echo SimBox::DrawEcho(double start_us) {
  Echo echo;
  echo.start_us = start_us;
  echo.rise_us = echo_random_.Uniform(ShortestRiseUs, LongestRiseUs);
  echo.peak_excess = std::min(StrongestPeakExcess,
                              FaintestPeakExcess * std::pow(echo_random_.Uniform(), -1.0 / PeakPowerLaw));
  echo.decay_us = echo_random_.LogUniform(ShortestDecayUs, LongestDecayUs);
  echo.end_us = start_us + echo.rise_us + echo.decay_us * std::log(echo.peak_excess / NegligibleExcess);
  return echo;
}

}  // namespace quarne
