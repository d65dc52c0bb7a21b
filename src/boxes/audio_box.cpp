#include "boxes/audio_box.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include "boxes/audio_capture.h"
#include "machine/backend.h"
#include "boxes/box_lines.h"
#include "boxes/wav_replay.h"

namespace quarne {

namespace {

using namespace box_lines;
constexpr std::uint64_t NothingDue = std::numeric_limits<std::uint64_t>::max();

// A pulse stays high this share of the floor's period, as the simulated box's.
constexpr double PulseWidthShare = 0.1;

constexpr std::uint32_t LargestReadCostUs = 1'000'000;
constexpr double LargestFloorRateHz = 1e9;
constexpr double HighestBandEdgeHz = 24000.0;

std::vector<std::string_view> SplitOnCommas(std::string_view text) {
  std::vector<std::string_view> pieces;
  while (true) {
    const std::size_t comma = text.find(',');
    pieces.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return pieces;
    text.remove_prefix(comma + 1);
  }
}

bool ParseWhole(std::string_view text, std::uint32_t& value) {
  const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
  return problem == std::errc{} && end == text.data() + text.size() && !text.empty();
}

bool ParseDecimal(std::string_view text, double& value) {
  const auto [end, problem] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  return problem == std::errc{} && end == text.data() + text.size() && !text.empty() &&
         std::isfinite(value);
}

bool ParseBand(std::string_view text, AudioBand& band) {
  const std::size_t dash = text.find('-');
  if (dash == std::string_view::npos) return false;
  double low_hz = 0.0, high_hz = 0.0;
  if (!ParseDecimal(text.substr(0, dash), low_hz) || !ParseDecimal(text.substr(dash + 1), high_hz))
    return false;
  if (!(low_hz > 0.0 && low_hz < high_hz && high_hz <= HighestBandEdgeHz)) return false;
  band = AudioBand{low_hz, high_hz};
  return true;
}

enum class KeyResult { Parsed, NotAKey, BadValue };

// The keys both kinds of box share.
KeyResult ParseSharedKey(std::string_view key, std::string_view value, AudioBoxSettings& settings) {
  if (key == "band") return ParseBand(value, settings.chain.band) ? KeyResult::Parsed : KeyResult::BadValue;
  if (key == "read-us") {
    std::uint32_t cost_us = 0;
    if (!ParseWhole(value, cost_us) || cost_us < 1 || cost_us > LargestReadCostUs)
      return KeyResult::BadValue;
    settings.read_cost_us = cost_us;
    return KeyResult::Parsed;
  }
  if (key == "rate") {
    double rate_hz = 0.0;
    if (!ParseDecimal(value, rate_hz) || !(rate_hz > 0.0 && rate_hz <= LargestFloorRateHz))
      return KeyResult::BadValue;
    settings.chain.floor_rate_hz = rate_hz;
    return KeyResult::Parsed;
  }
  return KeyResult::NotAKey;
}

std::string BadValueMessage(bool from_wav, std::string_view key, std::string_view value) {
  std::string message = std::string(from_wav ? "wav: " : "audio: ") + std::string(key) + "=" +
                        std::string(value) + " is not ";
  if (key == "band") message += "a band LO-HI in Hz (LO above 0 and below HI, HI at most 24000)";
  if (key == "read-us") message += "a read cost in whole microseconds (1 to 1000000)";
  if (key == "rate") message += "a pulse rate in Hz (above 0)";
  return message;
}

// key=value with a key either box knows, or nothing.
KeyResult ParseOption(std::string_view piece, bool from_wav, AudioBoxSettings& settings,
                      std::string& error) {
  if (from_wav && piece == "loop") {
    settings.loop = true;
    return KeyResult::Parsed;
  }
  const std::size_t equals = piece.find('=');
  if (equals == std::string_view::npos) return KeyResult::NotAKey;
  const std::string_view key = piece.substr(0, equals);
  const std::string_view value = piece.substr(equals + 1);
  if (!from_wav && key == "device") {
    settings.device_name = std::string(value);
    return KeyResult::Parsed;
  }
  const KeyResult result = ParseSharedKey(key, value, settings);
  if (result == KeyResult::BadValue) error = BadValueMessage(from_wav, key, value);
  return result;
}

// Device names may hold commas ("HDA Intel PCH, ALC892 Analog"): a piece without
// '=' continues the device name before it.
bool ParseCaptureKeys(std::string_view keys, AudioBoxSettings& settings, std::string& error) {
  if (keys.empty()) return true;
  bool after_device = false;
  for (const std::string_view piece : SplitOnCommas(keys)) {
    const KeyResult result = ParseOption(piece, false, settings, error);
    if (result == KeyResult::BadValue) return false;
    if (result == KeyResult::Parsed) {
      after_device = piece.starts_with("device=");
      continue;
    }
    if (!after_device || piece.find('=') != std::string_view::npos) {
      error = "audio: unknown key \"" + std::string(piece) + "\" (device, band, read-us, rate)";
      return false;
    }
    settings.device_name += "," + std::string(piece);
  }
  return true;
}

// File names may hold commas too: the options are the pieces at the end.
bool ParseWavKeys(std::string_view text, AudioBoxSettings& settings, std::string& error) {
  std::vector<std::string_view> pieces = SplitOnCommas(text);
  while (pieces.size() > 1) {
    const KeyResult result = ParseOption(pieces.back(), true, settings, error);
    if (result == KeyResult::BadValue) return false;
    if (result == KeyResult::NotAKey) break;
    pieces.pop_back();
  }
  for (std::size_t i = 0; i < pieces.size(); ++i)
    settings.wav_path += (i == 0 ? "" : ",") + std::string(pieces[i]);
  if (settings.wav_path.empty()) {
    error = "wav: a file name must follow (wav:FILE[,loop])";
    return false;
  }
  return true;
}

}  // namespace

std::optional<AudioBoxSettings> ParseAudioBoxSettings(std::string_view settings_after_kind, bool from_wav,
                                                  std::string& error) {
  if (settings_after_kind.starts_with(':')) settings_after_kind.remove_prefix(1);
  AudioBoxSettings settings;
  const bool parsed = from_wav ? ParseWavKeys(settings_after_kind, settings, error)
                               : ParseCaptureKeys(settings_after_kind, settings, error);
  if (!parsed) return std::nullopt;
  return settings;
}

AudioBox::AudioBox(std::unique_ptr<PulseEdgeFeed> feed, std::uint32_t read_cost_us,
                   double floor_rate_hz)
    : next_check_us_(NothingDue),
      read_cost_us_(read_cost_us),
      pulse_width_us_(PulseWidthShare * 1e6 / floor_rate_hz),
      feed_(std::move(feed)) {}

void AudioBox::WriteModemControl(std::uint8_t value) {
  const bool power = (value & PoweringLines) == PoweringLines;
  if (power == powered_) return;
  powered_ = power;
  cts_falls_us_ = 0;
  if (!powered_) {
    feed_->Stop();
    power_on_us_ = 0;
    next_check_us_ = NothingDue;
    return;
  }
  power_on_us_ = Backend().NowMicroseconds();
  next_check_us_ = 0;
  feed_->Start();
}

std::uint8_t AudioBox::ReadModemStatus() {
  PlatformBackend& backend = Backend();
  backend.SpendMicroseconds(read_cost_us_);
  const std::uint64_t box_now_us = backend.NowMicroseconds() - power_on_us_;
  if (box_now_us < next_check_us_) return box_now_us < cts_falls_us_ ? CtsHighStatus : QuietStatus;
  return TakeEdges(box_now_us);
}

void AudioBox::TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) {
  PlatformBackend& backend = Backend();
  const std::uint64_t start_us = backend.NowMicroseconds();
  backend.SpendMicroseconds(reads * read_cost_us_);
  const std::uint64_t cost_us = read_cost_us_;
  std::uint64_t done = 0;  // reads tallied so far
  while (done < reads) {
    const std::uint64_t next_box_us = start_us + (done + 1) * cost_us - power_on_us_;
    // The first read from here that reaches next_check_us_, or past the last one.
    std::uint64_t due = reads + 1;
    if (next_check_us_ <= next_box_us) {
      due = done + 1;
    } else if (next_check_us_ != NothingDue) {
      due = done + 1 + (next_check_us_ - next_box_us + cost_us - 1) / cost_us;
    }
    const std::uint64_t quiet = std::min(due, reads + 1) - done - 1;
    TallyQuietReads(next_box_us, quiet, tally);
    done += quiet;
    if (done == reads) break;
    ++tally[TakeEdges(start_us + (done + 1) * cost_us - power_on_us_)];
    ++done;
  }
}

void AudioBox::TallyQuietReads(std::uint64_t first_box_us, std::uint64_t count, std::uint16_t* tally) const {
  if (count == 0) return;
  const std::uint64_t cost_us = read_cost_us_;
  // Reads before cts_falls_us_ see CTS still high.
  std::uint64_t high = 0;
  if (cts_falls_us_ > first_box_us) high = std::min(count, (cts_falls_us_ - first_box_us + cost_us - 1) / cost_us);
  AddToTally(tally[CtsHighStatus], high);
  AddToTally(tally[QuietStatus], count - high);
}

// One or more rising edges since the previous read: the UART's latch holds one
// DCTS for all of them.
std::uint8_t AudioBox::TakeEdges(std::uint64_t box_now_us) {
  std::uint64_t last_edge_us = 0;
  if (feed_->ConsumeEdgesUntil(box_now_us, next_check_us_, last_edge_us)) {
    cts_falls_us_ = static_cast<std::uint64_t>(std::ceil(static_cast<double>(last_edge_us) + pulse_width_us_));
    return RisingEdgeStatus;
  }
  return box_now_us < cts_falls_us_ ? CtsHighStatus : QuietStatus;
}

std::unique_ptr<SerialPortBackend> MakeAudioBoxBackend(std::string_view settings_after_kind,
                                                       bool from_wav, std::string& error) {
  const std::optional<AudioBoxSettings> settings = ParseAudioBoxSettings(settings_after_kind, from_wav, error);
  if (!settings) return nullptr;

  std::string reason;
  std::unique_ptr<PulseEdgeFeed> feed =
      from_wav ? OpenWavReplay(settings->wav_path, settings->loop, settings->chain, reason)
               : OpenAudioCapture(settings->device_name, settings->chain, reason);
  if (!feed) {
    const std::string source = from_wav ? "WAV file \"" + settings->wav_path + "\""
                               : settings->device_name.empty()
                                   ? std::string("the default audio capture device")
                                   : "audio capture device \"" + settings->device_name + "\"";
    std::fprintf(stderr, "quarne: cannot read %s: %s; the port answers as one with no interface box\n",
                 source.c_str(), reason.c_str());
    return std::make_unique<AbsentPortBackend>();
  }
  return std::make_unique<AudioBox>(std::move(feed), settings->read_cost_us,
                                    settings->chain.floor_rate_hz);
}

}  // namespace quarne
