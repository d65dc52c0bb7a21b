#include "boxes/audio_box.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <vector>

#include "boxes/audio_capture.h"
#include "machine/backend.h"
#include "boxes/interface_line.h"
#include "boxes/source_keys.h"
#include "boxes/wav_replay.h"

namespace quarne {

namespace {

constexpr std::uint64_t NothingDue = std::numeric_limits<std::uint64_t>::max();

constexpr std::uint32_t LargestReadCostUs = 1'000'000;
constexpr double LargestFloorRateHz = 1e9;

std::string BadValueMessage(bool from_wav, std::string_view key, std::string_view value) {
  std::string message = std::string(from_wav ? "wav: " : "audio: ") + std::string(key) + "=" +
                        std::string(value) + " is not ";
  if (key == "band") message += "a band LO-HI in Hz (LO above 0 and below HI, HI at most 24000)";
  if (key == "read-us") message += "a read cost in whole microseconds (1 to 1000000)";
  if (key == "rate") message += "a pulse rate in Hz (above 0)";
  return message;
}

// One option already read by the source rules; false, with `error` set, for a bad value.
bool ApplyOption(const SourceOption& option, bool from_wav, AudioBoxSettings& settings, std::string& error) {
  bool parsed = true;
  if (option.key == "loop") {
    settings.loop = true;
  } else if (option.key == "device") {
    settings.device_name = std::string(option.value);
  } else if (option.key == "band") {
    parsed = ReadBandValue(option.value, settings.chain.band);
  } else if (option.key == "read-us") {
    std::uint32_t cost_us = 0;
    parsed = ReadWholeValue(option.value, cost_us) && cost_us >= 1 && cost_us <= LargestReadCostUs;
    if (parsed) settings.read_cost_us = cost_us;
  } else if (option.key == "rate") {
    double rate_hz = 0.0;
    parsed = ReadDecimalValue(option.value, rate_hz) && rate_hz > 0.0 && rate_hz <= LargestFloorRateHz;
    if (parsed) settings.chain.floor_rate_hz = rate_hz;
  }
  if (!parsed) error = BadValueMessage(from_wav, option.key, option.value);
  return parsed;
}

// Device names may hold commas ("HDA Intel PCH, ALC892 Analog"): a piece without
// '=' right after the device name continues it.
bool ParseCaptureKeys(std::string_view keys, AudioBoxSettings& settings, std::string& error) {
  const auto continues_device = [](std::string_view piece) { return piece.find('=') == std::string_view::npos; };
  return ReadDeviceOptions("audio", keys, AudioSourceKeys, continues_device, settings.device_name,
                           [&](const SourceOption& option) { return ApplyOption(option, false, settings, error); }, error);
}

bool ParseWavKeys(std::string_view text, AudioBoxSettings& settings, std::string& error) {
  const std::optional<std::string> path = ReadFileAndOptions(
      "wav", text, WavSourceKeys, [&](const SourceOption& option) { return ApplyOption(option, true, settings, error); },
      error);
  if (!path) return false;
  settings.wav_path = *path;
  if (settings.wav_path.empty()) {
    error = "wav: a file name must follow (" + SourceForm("wav", "FILE", WavSourceKeys) + ")";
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
      line_(floor_rate_hz),
      read_cost_us_(read_cost_us),
      feed_(std::move(feed)) {}

void AudioBox::WriteModemControl(std::uint8_t value) {
  if (!line_.SetPower(InterfaceLine::Powering(value))) return;
  if (!line_.powered()) {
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
  if (box_now_us < next_check_us_) return line_.StatusAt(box_now_us);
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
  InterfaceLine::Tally(count, 0, line_.HighReadsFrom(first_box_us, read_cost_us_, count), tally);
}

// One or more rising edges since the previous read: the UART's latch holds one
// DCTS for all of them.
std::uint8_t AudioBox::TakeEdges(std::uint64_t box_now_us) {
  std::uint64_t last_edge_us = 0;
  if (feed_->ConsumeEdgesUntil(box_now_us, next_check_us_, last_edge_us)) return line_.TakeRisingEdge(last_edge_us);
  return line_.StatusAt(box_now_us);
}

std::unique_ptr<SerialPortBackend> MakeAudioBoxBackend(std::string_view settings_after_kind,
                                                       bool from_wav, std::string& error) {
  const std::optional<AudioBoxSettings> settings = ParseAudioBoxSettings(settings_after_kind, from_wav, error);
  if (!settings) return nullptr;

  std::string reason;
  if (from_wav) {
    std::unique_ptr<PulseEdgeFeed> feed = OpenWavReplay(settings->wav_path, settings->loop, settings->chain, reason);
    if (!feed) {
      error = "cannot read " + settings->wav_path + ": " + reason;
      return nullptr;
    }
    return std::make_unique<AudioBox>(std::move(feed), settings->read_cost_us, settings->chain.floor_rate_hz);
  }
  std::unique_ptr<PulseEdgeFeed> feed = OpenAudioCapture(settings->device_name, settings->chain, reason);
  if (!feed) {
    const std::string device = settings->device_name.empty()
                                   ? std::string("the default audio capture device")
                                   : "audio capture device \"" + settings->device_name + "\"";
    std::fprintf(stderr, "quarne: cannot read %s: %s; the port answers as one with no interface box\n",
                 device.c_str(), reason.c_str());
    return std::make_unique<AbsentPortBackend>();
  }
  return std::make_unique<AudioBox>(std::move(feed), settings->read_cost_us,
                                    settings->chain.floor_rate_hz);
}

}  // namespace quarne
