#include "boxes/sim_box.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "machine/backend.h"
#include "boxes/interface_line.h"
#include "boxes/source_keys.h"
#include "machine/clock.h"
#include "machine/trace.h"

namespace quarne {

namespace {

constexpr double Never = std::numeric_limits<double>::infinity();

// The receiver's audio on a weak signal: far below what 30000 reads can lift to a level.
constexpr double WeakSignalFactor = 1.0 / 400.0;

// The floor's fluctuation: its time is warped by a random shift set at nodes twenty
// of its pulses apart (2 ms at the default rate) and straight between them. The
// shift's greatest slope stays well under 1, so the rate never stops; the shift at
// a sample's two ends gives it a counting noise of about 5 % of the level.
constexpr double PulsesPerNoiseNode = 20.0;
constexpr double NoiseWarpShare = 0.39;  // of a node's spacing, at the most
constexpr double HighestWarpSlope = 2.0 * NoiseWarpShare;

// The floor's slow drift: two slow swings of a few per cent, each a triangle wave
// (its integral is a parabola a half-period, cheap to know at any moment).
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
// replay the time they missed: echoes that would have started in between are not drawn.
constexpr std::uint64_t ReadGapLimitUs = 200'000;

// A bound of the rate is taken as its true top only with this much to spare, and a
// read grid is answered from the integral only while edges stay this far apart.
constexpr double RateBoundMargin = 1.01;
constexpr double SparseEdgesPerRead = 0.9;

constexpr std::uint64_t NoiseStream = 0x6E6F697365ULL;
constexpr std::uint64_t EchoStream = 0x6563686F6573ULL;

constexpr double UnitsPerCount = 1 << 12;

// Rounded to the nearest unit, halves up: monotone, and cheaper than a library call.
std::int64_t ToUnits(double counts) { return static_cast<std::int64_t>(std::floor(counts * UnitsPerCount + 0.5)); }

// A uniform value in [-1, 1] for each node, from the node's number alone.
double HashedUniform(std::uint64_t key) {
  std::uint64_t z = key + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  return static_cast<double>(z >> 11) * 0x1.0p-52 - 1.0;
}

// The integral over [0, x) of a triangle wave of period 1 that rises from -1 at 0 to
// 1 at one half and falls back: 0 at every whole period.
double TriangleIntegral(double x) { return x < 0.5 ? (2.0 * x - 1.0) * x : (3.0 - 2.0 * x) * x - 1.0; }

constexpr double SwingPeriodsUs[2] = {DriftPeriodsS[0] * 1e6, DriftPeriodsS[1] * 1e6};
constexpr double SwingsPerUs[2] = {1.0 / SwingPeriodsUs[0], 1.0 / SwingPeriodsUs[1]};

// The floor's rate at the most, relative to its nominal one, while the warp's slope
// stays under `warp_slope`.
double FloorTop(double warp_slope) { return (1.0 + DriftAmplitudes[0] + DriftAmplitudes[1]) * (1.0 + warp_slope); }

struct Swing {
  double integral_us;  // over whole waves up to the moment
  double level;        // at the moment, relative to the floor
};

Swing SwingAt(int i, double phase, double time_us) {
  const double position = time_us * SwingsPerUs[i] + phase;
  const double x = position - std::floor(position);
  return {DriftAmplitudes[i] * SwingPeriodsUs[i] * TriangleIntegral(x),
          DriftAmplitudes[i] * (x < 0.5 ? 4.0 * x - 1.0 : 3.0 - 4.0 * x)};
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
    if (ParseDecimal(value, settings.echoes_per_hour) && settings.echoes_per_hour >= 0.0 &&
        settings.echoes_per_hour <= LargestEchoesPerHour)
      return true;
    error = "sim: " + item + " is not a number of echoes per hour (0 to 20000)";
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
  }
  return false;
}

}  // namespace

std::optional<SimBoxSettings> ParseSimBoxSettings(std::string_view keys, std::string& error) {
  SimBoxSettings settings;
  if (keys.empty()) return settings;
  for (const std::string_view piece : SplitSourcePieces(keys)) {
    const std::optional<SourceOption> option = ReadSourceOption("sim", piece, SimSourceKeys, error);
    if (!option || !ApplySimKey(option->key, option->value, settings, error)) return std::nullopt;
  }
  return settings;
}

SimBox::SimBox(const SimBoxSettings& settings)
    : next_check_us_(Never),
      line_(settings.floor_rate_hz),
      read_cost_us_(settings.read_cost_us),
      settings_(settings),
      floor_rate_hz_(settings.signal == SimSignal::Weak ? settings.floor_rate_hz * WeakSignalFactor
                                                        : settings.floor_rate_hz),
      floor_counts_per_us_(floor_rate_hz_ / 1e6),
      noise_node_us_(PulsesPerNoiseNode * 1e6 / settings.floor_rate_hz),
      noise_nodes_per_us_(1.0 / noise_node_us_),
      noise_warp_us_(NoiseWarpShare * noise_node_us_),
      echo_random_(settings.seed ^ EchoStream) {
  SimRandom noise_random(settings.seed ^ NoiseStream);
  for (double& phase : drift_phases_) phase = noise_random.Uniform(0.0, 1.0);
  noise_key_ = noise_random.Next();
  echoes_.reserve(64);
}

void SimBox::WriteModemControl(std::uint8_t value) {
  const bool power = InterfaceLine::Powering(value) && settings_.signal != SimSignal::None;
  if (!line_.SetPower(power)) return;
  if (power) {
    PowerOn(Backend().NowMicroseconds());
  } else {
    PowerOff();
  }
}

std::uint8_t SimBox::ReadModemStatus() {
  PlatformBackend& backend = Backend();
  backend.SpendMicroseconds(read_cost_us_);
  const std::uint64_t now_us = backend.NowMicroseconds();
  if (now_us < next_check_us_ && now_us - last_read_us_ <= ReadGapLimitUs) {
    last_read_us_ = now_us;
    return line_.StatusAt(now_us);
  }
  RetireEndedEchoes(static_cast<double>(now_us - read_cost_us_));
  return ReadAt(now_us);
}

void SimBox::TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) {
  PlatformBackend& backend = Backend();
  ReadGrid grid{backend.NowMicroseconds(), read_cost_us_};
  if (reads > 0) {
    if (!line_.powered()) {
      AddToTally(tally[line_.StatusAt(grid.At(1))], reads);  // CTS fell at power-off
    } else {
      RetireEndedEchoes(static_cast<double>(grid.start_us));
      TallyFromIntegral(grid, reads, tally);
    }
  }
  SpendReadsUpTo(grid, reads);
}

void SimBox::PowerOn(std::uint64_t now_us) {
  // The sky follows the sun where the station stands, whichever clock it counts in.
  const CalendarTime local = LocalCalendarNow();
  power_on_local_seconds_ =
      local.hour * 3600.0 + local.minute * 60.0 + local.second + local.hundredths / 100.0;
  power_on_us_ = static_cast<double>(now_us);
  double slope = 0.0;
  warp_at_power_on_us_ = WarpUs(0.0, slope);
  for (int i = 0; i < 2; ++i) swing_at_power_on_us_[i] = SwingAt(i, drift_phases_[i], warp_at_power_on_us_).integral_us;
  echoes_.clear();
  ended_echo_units_ = 0;
  edges_seen_ = 0;
  last_read_us_ = now_us;
  next_check_us_ = static_cast<double>(now_us);
  DrawNextEchoAfter(power_on_us_);
}

void SimBox::PowerOff() { next_check_us_ = Never; }

// The UART's latch holds one DCTS for every edge since the read before.
std::uint8_t SimBox::ReadAt(std::uint64_t read_us) {
  if (!line_.powered()) return line_.StatusAt(read_us);
  const double read = static_cast<double>(read_us);
  if (read_us - last_read_us_ > ReadGapLimitUs) DropEchoesBefore(read);
  last_read_us_ = read_us;
  if (read >= next_echo_us_) {
    StartEchoesUpTo(read);
    next_check_us_ = read;
  }
  if (read < next_check_us_) return line_.StatusAt(read_us);
  const Look look = LookAt(read);
  const std::int64_t edges = look.units >> FixedPointBits;
  const bool rising = edges > edges_seen_;
  if (rising) edges_seen_ = edges;
  next_check_us_ = NextCheckAfter(read_us, look);
  return rising ? line_.TakeRisingEdge(read_us) : line_.StatusAt(read_us);
}

void SimBox::SpendReadsUpTo(ReadGrid& grid, std::uint64_t read) const {
  if (read <= grid.spent) return;
  Backend().SpendMicroseconds((read - grid.spent) * grid.cost_us);
  grid.spent = read;
}

void SimBox::TallyReadByRead(ReadGrid& grid, std::uint64_t reads, std::uint16_t* tally) {
  for (std::uint64_t i = 1; i <= reads; ++i) {
    SpendReadsUpTo(grid, i);
    ++tally[ReadAt(grid.At(i))];
  }
}

// The reads' statuses from the edge counts at a few of them: the first read that
// sees a new edge, the one that sees the last, and the pulses' width between.
void SimBox::TallyFromIntegral(ReadGrid& grid, std::uint64_t reads, std::uint16_t* tally) {
  // Reads further apart than the gap each drop the echoes before them: one by one.
  if (grid.cost_us > ReadGapLimitUs) {
    TallyReadByRead(grid, reads, tally);
    return;
  }
  const std::uint64_t first_us = grid.At(1), last_us = grid.At(reads);
  if (first_us - last_read_us_ > ReadGapLimitUs) DropEchoesBefore(static_cast<double>(first_us));
  // Each echo starts, and is traced, at the first read that reaches it.
  while (next_echo_us_ <= static_cast<double>(last_us)) {
    const double since_start_us = next_echo_us_ - static_cast<double>(grid.start_us);
    auto read = static_cast<std::uint64_t>(std::max(1.0, std::ceil(since_start_us / static_cast<double>(grid.cost_us))));
    // The division may round across a read: settle on the first read at or after it.
    while (static_cast<double>(grid.At(read)) < next_echo_us_) ++read;
    while (read > 1 && static_cast<double>(grid.At(read - 1)) >= next_echo_us_) --read;
    SpendReadsUpTo(grid, read);
    StartNextEcho();
  }
  if (!EdgesApartOnGrid(grid.cost_us)) {
    TallyReadByRead(grid, reads, tally);
    return;
  }
  last_read_us_ = last_us;
  const std::uint64_t per_edge = line_.HighReadsAfterEdge(grid.cost_us);
  std::uint64_t edge_reads = 0, high_reads = 0;
  // Every edge since the read before folds into the first read.
  Look look = LookAt(static_cast<double>(first_us));
  std::int64_t units = look.units;
  const bool first_sees_edge = (units >> FixedPointBits) > edges_seen_;
  if (first_sees_edge) {
    edge_reads = 1;
    edges_seen_ = units >> FixedPointBits;
  }
  // The reads after it, whose edges come one to a read.
  std::uint64_t last_edge = first_sees_edge ? 1 : 0;
  if (reads > 1) {
    const Look first_look = look;
    look = LookAt(static_cast<double>(last_us));
    units = look.units;
    const std::int64_t new_edges = (units >> FixedPointBits) - edges_seen_;
    std::uint64_t quiet_until = reads;  // the reads before the next edge, or all of them
    std::uint64_t next_edge = 0;
    if (new_edges > 0) {
      const std::int64_t next_target = (edges_seen_ + 1) << FixedPointBits;
      const ReadLook next = FirstReadReaching(grid, next_target, 1, first_look, reads, look);
      next_edge = next.read;
      quiet_until = next_edge - 1;
      last_edge = new_edges == 1 ? next_edge
                                 : FirstReadReaching(grid, (units >> FixedPointBits) << FixedPointBits, next_edge,
                                                     next.look, reads, look)
                                       .read;
    }
    // Before the next edge: the first read's pulse, or the one from before this call.
    high_reads += first_sees_edge ? std::min(per_edge, quiet_until - 1)
                                  : line_.HighReadsFrom(first_us, grid.cost_us, quiet_until);
    if (new_edges > 0) {
      const auto edges = static_cast<std::uint64_t>(new_edges);
      edge_reads += edges;
      high_reads += (edges - 1) * per_edge + std::min(per_edge, reads - last_edge);
      edges_seen_ += new_edges;
    }
  } else if (!first_sees_edge) {
    high_reads = line_.HighReadsFrom(first_us, grid.cost_us, 1);
  }
  if (last_edge != 0) line_.TakeRisingEdge(grid.At(last_edge));
  next_check_us_ = NextCheckAfter(last_us, look);
  InterfaceLine::Tally(reads, edge_reads, high_reads, tally);
}

bool SimBox::EdgesApartOnGrid(std::uint64_t cost_us) const {
  const double reads_per_edge_at_least = static_cast<double>(line_.HighReadsAfterEdge(cost_us) + 1);
  return HighestRatePerUs() * reads_per_edge_at_least * static_cast<double>(cost_us) < SparseEdgesPerRead;
}

// Newton's steps on the read number from the bracket's nearer end, with the rate
// there; each guess is checked against its neighbour, and the bracket only shrinks.
SimBox::ReadLook SimBox::FirstReadReaching(const ReadGrid& grid, std::int64_t target_units, std::uint64_t below,
                                           Look below_look, std::uint64_t above, Look above_look) const {
  const auto cost = static_cast<double>(grid.cost_us);
  while (above - below > 1) {
    const double short_units = static_cast<double>(target_units - below_look.units);
    const double over_units = static_cast<double>(above_look.units - target_units);
    double step;  // reads from `below` to the guess
    if (short_units <= over_units && below_look.units_per_us > 0.0) {
      step = std::ceil(short_units / (below_look.units_per_us * cost));
    } else if (above_look.units_per_us > 0.0) {
      step = static_cast<double>(above - below) - std::floor(over_units / (above_look.units_per_us * cost));
    } else {
      step = std::ceil(static_cast<double>(above - below) / 2.0);
    }
    const auto span = static_cast<double>(above - below);
    const std::uint64_t guess = below + static_cast<std::uint64_t>(std::clamp(step, 1.0, span - 1.0));
    const Look look = LookAt(static_cast<double>(grid.At(guess)));
    if (look.units >= target_units) {
      above = guess;
      above_look = look;
      if (guess - 1 == below) break;
      const Look before = LookAt(static_cast<double>(grid.At(guess - 1)));
      if (before.units < target_units) return {guess, look};
      above = guess - 1;
      above_look = before;
    } else {
      below = guess;
      below_look = look;
      if (guess + 1 == above) break;
      const Look after = LookAt(static_cast<double>(grid.At(guess + 1)));
      if (after.units >= target_units) return {guess + 1, after};
      below = guess + 1;
      below_look = after;
    }
  }
  return {above, above_look};
}

SimBox::Look SimBox::LookAt(double time_us) const {
  Look look = FloorLook(time_us);
  look.units += ended_echo_units_;
  for (const Echo& echo : echoes_) {
    const Look part = EchoLook(echo, time_us);
    look.units += part.units;
    look.units_per_us += part.units_per_us;
    look.echo_top_units_per_us += part.echo_top_units_per_us;
  }
  return look;
}

// The floor's integral since power-on: the drift integrated up to the warped time.
SimBox::Look SimBox::FloorLook(double time_us) const {
  const double box_us = time_us - power_on_us_;
  double warp_slope = 0.0;
  const double warped_us = box_us + WarpUs(box_us, warp_slope);
  double integral_us = warped_us - warp_at_power_on_us_;
  double drift = 1.0;
  for (int i = 0; i < 2; ++i) {
    const Swing swing = SwingAt(i, drift_phases_[i], warped_us);
    integral_us += swing.integral_us - swing_at_power_on_us_[i];
    drift += swing.level;
  }
  return {ToUnits(floor_counts_per_us_ * integral_us), floor_counts_per_us_ * UnitsPerCount * drift * (1.0 + warp_slope)};
}

double SimBox::WarpUs(double box_us, double& slope) const {
  const double position = box_us * noise_nodes_per_us_;
  const double node = std::floor(position);
  const double share = position - node;
  const auto index = static_cast<std::int64_t>(node);
  if (index != warp_cache_.node) warp_cache_ = {index, NoiseNode(index), NoiseNode(index + 1)};
  const double rise = warp_cache_.next - warp_cache_.here;
  slope = noise_warp_us_ * rise * noise_nodes_per_us_;
  return noise_warp_us_ * (warp_cache_.here + rise * share);
}

double SimBox::NoiseNode(std::int64_t node) const {
  return HashedUniform(noise_key_ + static_cast<std::uint64_t>(node) * 0xD1B54A32D192ED03ULL);
}

SimBox::Look SimBox::EchoLook(const Echo& echo, double time_us) const {
  const double peak_rate = floor_counts_per_us_ * UnitsPerCount * echo.peak_excess;
  if (time_us >= echo.end_us) return {echo.total_units, 0.0, 0.0};
  const double since_start_us = time_us - echo.start_us;
  if (since_start_us <= 0.0) return {0, 0.0, peak_rate};
  double excess_us, excess;  // the excess rate's integral, in floor-rate microseconds, and the rate
  if (since_start_us < echo.rise_us) {
    excess = echo.peak_excess * since_start_us / echo.rise_us;
    excess_us = 0.5 * excess * since_start_us;
  } else {
    const double fallen = std::expm1(-(since_start_us - echo.rise_us) / echo.decay_us);
    excess = echo.peak_excess * (1.0 + fallen);
    excess_us = echo.peak_excess * (0.5 * echo.rise_us - echo.decay_us * fallen);
  }
  const double rate = floor_counts_per_us_ * UnitsPerCount * excess;
  // Rising, it may still reach its peak; decaying, it only falls.
  return {ToUnits(floor_counts_per_us_ * excess_us), rate, since_start_us < echo.rise_us ? peak_rate : rate};
}

// Edges per microsecond, at the most, until the next echo starts.
double SimBox::HighestRatePerUs() const {
  double excess = 0.0;
  for (const Echo& echo : echoes_) excess += echo.peak_excess;
  const double floor = FloorTop(HighestWarpSlope);
  return RateBoundMargin * floor_rate_hz_ * (floor + excess) / 1e6;
}

// The earliest read that can see the next edge, from the units still missing and the
// highest rate; each of the sum's rounded parts may be half a unit off.
double SimBox::NextCheckAfter(std::uint64_t read_us, const Look& look) const {
  const std::int64_t rounding_units = 2 + static_cast<std::int64_t>(echoes_.size());
  const std::int64_t missing_units = ((edges_seen_ + 1) << FixedPointBits) - look.units - rounding_units;
  const double read = static_cast<double>(read_us);
  if (missing_units <= 0) return read;
  // The warp's slope is known up to the end of the next noise node: the rate's top
  // until then is close to the rate itself, so few reads look before the edge comes.
  const double box_us = read - power_on_us_;
  const double node = std::floor(box_us * noise_nodes_per_us_);
  const auto index = static_cast<std::int64_t>(node);
  const double slope_here = NoiseNode(index + 1) - NoiseNode(index);
  const double slope_next = NoiseNode(index + 2) - NoiseNode(index + 1);
  const double warp_slope = noise_warp_us_ * noise_nodes_per_us_ * std::max({0.0, slope_here, slope_next});
  const double floor = FloorTop(warp_slope);
  const double rate_units_per_us =
      RateBoundMargin * (floor_counts_per_us_ * UnitsPerCount * floor + look.echo_top_units_per_us);
  const double known_until_us = power_on_us_ + (node + 2.0) * noise_node_us_;
  if (!(rate_units_per_us > 0.0)) return std::min(next_echo_us_, known_until_us);
  return std::min({read + static_cast<double>(missing_units) / rate_units_per_us, next_echo_us_, known_until_us});
}

void SimBox::RetireEndedEchoes(double time_us) {
  const auto ended = [&](const Echo& echo) {
    if (echo.end_us > time_us) return false;
    ended_echo_units_ += echo.total_units;
    return true;
  };
  echoes_.erase(std::remove_if(echoes_.begin(), echoes_.end(), ended), echoes_.end());
}

void SimBox::StartEchoesUpTo(double time_us) {
  while (next_echo_us_ <= time_us) StartNextEcho();
}

void SimBox::StartNextEcho() {
  const Echo echo = DrawEcho(next_echo_us_);
  echoes_.push_back(echo);
  if (TraceOpen()) {
    char line[64];
    std::snprintf(line, sizeof line, "sim-echo %.2f %.2f", 1.0 + echo.peak_excess, echo.decay_us / 1e6);
    TraceEvent(line);
  }
  DrawNextEchoAfter(next_echo_us_);
}

void SimBox::DropEchoesBefore(double time_us) {
  while (next_echo_us_ < time_us) DrawNextEchoAfter(next_echo_us_);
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
  echo.total_units = 0;
  echo.total_units = EchoLook(echo, std::nextafter(echo.end_us, 0.0)).units;
  return echo;
}

}  // namespace quarne
