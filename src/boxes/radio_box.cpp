#include "boxes/radio_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "boxes/iq_receiver.h"
#include "boxes/sdr_plugin.h"
#include "boxes/source_keys.h"

namespace quarne {

namespace {

constexpr double HighestBeatHz = 20000.0;
constexpr double HighestFrequencyHz = 1e11;
constexpr double LargestPpm = 1000.0;
constexpr double LargestGainDb = 200.0;
constexpr std::uint32_t LargestReadCostUs = 1'000'000;

std::string BadValueMessage(bool from_recording, std::string_view key, std::string_view value) {
  std::string message = std::string(from_recording ? "iq: " : "sdr: ") + std::string(key) + "=" +
                        std::string(value) + " is not ";
  if (key == "freq") message += "a frequency in Hz (such as 143049000 or 143.049e6)";
  if (key == "rate") message += "a sample rate in samples per second (such as 250000 or 2.4e6)";
  if (key == "gain") message += "a gain in dB (such as 30) or auto";
  if (key == "ppm") message += "a frequency correction in parts per million (-1000 to 1000)";
  if (key == "beat") message += "a beat note in Hz (above 0, at most 20000)";
  if (key == "band") message += "a band LO-HI in Hz (LO above 0 and below HI, HI at most 24000)";
  if (key == "read-us") message += "a read cost in whole microseconds (1 to 1000000)";
  return message;
}

bool ReadPositive(std::string_view text, double highest, double& value) {
  double read = 0.0;
  if (!ReadNumberValue(text, read) || !(read > 0.0 && read <= highest)) return false;
  value = read;
  return true;
}

bool ApplyGain(std::string_view text, SdrSettings& sdr) {
  if (text == "auto") {
    sdr.gain_mode = SdrGainMode::Automatic;
    return true;
  }
  double gain_db = 0.0;
  if (!ReadNumberValue(text, gain_db) || std::abs(gain_db) > LargestGainDb) return false;
  sdr.gain_mode = SdrGainMode::Fixed;
  sdr.gain_db = gain_db;
  return true;
}

// One option already read by the source rules; false, with `error` set, for a bad value.
bool ApplyOption(const SourceOption& option, bool from_recording, RadioBoxSettings& settings,
                 std::string& error) {
  const std::string_view value = option.value;
  bool parsed = true;
  if (option.key == "loop") {
    settings.iq.loop = true;
  } else if (option.key == "device") {
    settings.sdr.device_args = std::string(value);
  } else if (option.key == "freq") {
    parsed = ReadPositive(value, HighestFrequencyHz, from_recording ? settings.iq.freq_hz : settings.sdr.tuned_hz);
  } else if (option.key == "rate") {
    parsed = ReadPositive(value, HighestIqSampleRateHz, from_recording ? settings.iq.rate_hz : settings.sdr.rate_hz);
  } else if (option.key == "gain") {
    parsed = ApplyGain(value, settings.sdr);
  } else if (option.key == "ppm") {
    parsed = ReadNumberValue(value, settings.sdr.ppm) && std::abs(settings.sdr.ppm) <= LargestPpm;
  } else if (option.key == "beat") {
    parsed = ReadPositive(value, HighestBeatHz, settings.beat_hz);
  } else if (option.key == "band") {
    parsed = ReadBandValue(value, settings.sdr.chain.band);
    settings.band_given = true;
  } else if (option.key == "read-us") {
    std::uint32_t cost_us = 0;
    parsed = ReadWholeValue(value, cost_us) && cost_us >= 1 && cost_us <= LargestReadCostUs;
    if (parsed) settings.read_cost_us = cost_us;
  }
  if (!parsed) error = BadValueMessage(from_recording, option.key, value);
  return parsed;
}

bool IsSdrKey(std::string_view piece) {
  const std::string_view name = piece.substr(0, piece.find('='));
  return std::any_of(std::begin(SdrSourceKeys), std::end(SdrSourceKeys), [&](const SourceKey& key) { return key.name == name; });
}

// SoapySDR's device arguments are key=value pairs separated by commas too: after
// device=, a piece that is not one of sdr:'s keys belongs to the device.
bool ParseSdrKeys(std::string_view keys, RadioBoxSettings& settings, std::string& error) {
  if (keys.empty()) return true;
  bool after_device = false;
  for (const std::string_view piece : SplitSourcePieces(keys)) {
    if (after_device && !piece.empty() && !IsSdrKey(piece)) {
      settings.sdr.device_args += "," + std::string(piece);
      continue;
    }
    const std::optional<SourceOption> option = ReadSourceOption("sdr", piece, SdrSourceKeys, error);
    if (!option || !ApplyOption(*option, false, settings, error)) return false;
    after_device = option->key == "device";
  }
  return true;
}

bool ParseIqKeys(std::string_view text, RadioBoxSettings& settings, std::string& error) {
  std::vector<std::string_view> pieces = SplitSourcePieces(text);
  while (pieces.size() > 1) {
    const std::string_view piece = pieces.back();
    if (!piece.empty() && piece != "loop" && piece.find('=') == std::string_view::npos) break;
    const std::optional<SourceOption> option = ReadSourceOption("iq", piece, IqSourceKeys, error);
    if (!option || !ApplyOption(*option, true, settings, error)) return false;
    pieces.pop_back();
  }
  for (std::size_t i = 0; i < pieces.size(); ++i) settings.iq.path += (i == 0 ? "" : ",") + std::string(pieces[i]);
  if (settings.iq.path.empty()) {
    error = "iq: a recording must follow (" + SourceForm("iq", "FILE", IqSourceKeys) + ")";
    return false;
  }
  return true;
}

}  // namespace

AudioBand BeatBand(double beat_hz) {
  return AudioBand{std::max(LowestIqBandLowHz, beat_hz - BeatBandHalfWidthHz), beat_hz + BeatBandHalfWidthHz};
}

std::optional<RadioBoxSettings> ParseRadioBoxSettings(std::string_view settings_after_kind, bool from_recording,
                                                      std::string& error) {
  if (settings_after_kind.starts_with(':')) settings_after_kind.remove_prefix(1);
  RadioBoxSettings settings;
  settings.sdr.chain.floor_rate_hz = DefaultAudioFloorRateHz;
  const bool parsed = from_recording ? ParseIqKeys(settings_after_kind, settings, error)
                                     : ParseSdrKeys(settings_after_kind, settings, error);
  if (!parsed) return std::nullopt;
  if (!from_recording && settings.sdr.tuned_hz <= 0.0) {
    error = "sdr: freq= must say the frequency tuned, the transmitter's carrier less the beat note "
            "(such as freq=143.049e6 for a carrier at 143.050 MHz)";
    return std::nullopt;
  }
  if (!settings.band_given) settings.sdr.chain.band = BeatBand(settings.beat_hz);
  settings.iq.chain = settings.sdr.chain;
  return settings;
}

std::unique_ptr<SerialPortBackend> MakeRadioBoxBackend(std::string_view settings_after_kind, bool from_recording,
                                                       std::string& error) {
  const std::optional<RadioBoxSettings> settings =
      ParseRadioBoxSettings(settings_after_kind, from_recording, error);
  if (!settings) return nullptr;
  const QuarneSdrPlugin* plugin = SdrPlugin(error);
  if (plugin == nullptr) return nullptr;
  std::string reason;
  std::unique_ptr<PulseEdgeFeed> feed = from_recording ? OpenPluginIqReplay(*plugin, settings->iq, reason)
                                                       : OpenPluginSdrCapture(*plugin, settings->sdr, reason);
  if (!feed) {
    const std::string what = from_recording ? "the IQ recording " + settings->iq.path
                                            : "the SDR device" + (settings->sdr.device_args.empty()
                                                                     ? std::string()
                                                                     : " \"" + settings->sdr.device_args + "\"");
    std::fprintf(stderr, "quarne: cannot use %s: %s; the port answers as one with no interface box\n",
                 what.c_str(), reason.c_str());
    return std::make_unique<AbsentPortBackend>();
  }
  return std::make_unique<AudioBox>(std::move(feed), settings->read_cost_us, settings->sdr.chain.floor_rate_hz);
}

}  // namespace quarne
