#pragma once
// The interface box driven by a radio's IQ samples: a software-defined radio
// (sdr:device=ARGS,freq=HZ,...) or an IQ recording (iq:FILE[,loop,...]). A receiver
// in software, upper sideband, makes the audio that the sound box's chain turns
// into CTS pulses; the port behaves as the sound box's does.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boxes/audio_box.h"
#include "boxes/iq_replay.h"
#include "boxes/sdr_capture.h"
#include "machine/serial_port.h"

namespace quarne {

// The beat note: the tone the transmitter's carrier is heard at, when the radio is
// tuned this far below it.
constexpr double DefaultBeatHz = 1000.0;
// The band heard around the beat note, unless band= says otherwise: the echoes'
// Doppler shifts stay well within it, and the noise of the rest is left out.
constexpr double BeatBandHalfWidthHz = 500.0;

struct RadioBoxSettings {
  double beat_hz = DefaultBeatHz;
  bool band_given = false;
  std::uint32_t read_cost_us = DefaultAudioReadCostUs;
  SdrSettings sdr;      // sdr: (its chain is the one used for iq: too)
  IqReplaySettings iq;  // iq:
};

// The band heard for a beat note: BeatBandHalfWidthHz either side, and never below
// what the receiver can keep apart from its mirror.
AudioBand BeatBand(double beat_hz);

// The part of a port's --com text after "sdr:" or "iq:" (a leading ':' is allowed).
// sdr: device= takes SoapySDR's own arguments, commas and all: the pieces after it
// whose key is not one of sdr:'s continue it. iq: as wav: the trailing pieces that
// are `loop` or hold '=' are options, the rest is the file name. Empty, with `error`
// set, when a key is unknown or a value empty or does not parse, or sdr: has no freq=.
std::optional<RadioBoxSettings> ParseRadioBoxSettings(std::string_view settings_after_kind, bool from_recording,
                                                      std::string& error);

// The box of `sdr:...` (from_recording false) or `iq:FILE[,...]` (true), its feed
// made by the SDR plug-in. Empty, with `error` set, only when the text does not
// parse or the plug-in is not installed or not one this program takes. A device that cannot be opened or
// a recording that cannot be used gives one line on standard error naming it and
// why, and a port that answers as one with no box.
std::unique_ptr<SerialPortBackend> MakeRadioBoxBackend(std::string_view settings_after_kind, bool from_recording,
                                                       std::string& error);

}  // namespace quarne
