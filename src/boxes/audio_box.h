#pragma once
// The interface box driven by sound: the receiver's audio, from the sound card
// (audio[:device=NAME,band=LO-HI]) or a WAV file (wav:FILE[,loop]), becomes CTS
// pulses whose rate follows its envelope. MCR 3 powers the box, 0 switches it off;
// an MSR read gives 0x11 exactly when a rising edge has come since the read before,
// else 0x10 while the pulse is still high and 0x00 after it, as the simulated box.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "boxes/audio_pulse_chain.h"
#include "boxes/interface_line.h"
#include "boxes/pulse_edge_feed.h"
#include "machine/serial_port.h"
#include "boxes/sim_box.h"

namespace quarne {

constexpr std::uint32_t DefaultAudioReadCostUs = 1;
// The noise floor gives the simulated box's floor rate, so the calibration finds
// about the same count with either box.
constexpr double DefaultAudioFloorRateHz = DefaultSimFloorRateHz;

struct AudioBoxSettings {
  PulseChainSettings chain{AudioBand{}, DefaultAudioFloorRateHz};
  std::uint32_t read_cost_us = DefaultAudioReadCostUs;
  std::string device_name;  // audio: empty for the system's default capture device
  std::string wav_path;     // wav:
  bool loop = false;        // wav: from the start again after the end
};

// The part of a port's --com text after "audio:" or "wav:" (a leading ':' is allowed),
// read by the source rules of boxes/source_keys.h. For wav:, the trailing pieces that
// are `loop` or hold '=' are options; the rest, commas and all, is the file name.
// Empty, with `error` set, when a key is unknown or a value empty or does not parse.
std::optional<AudioBoxSettings> ParseAudioBoxSettings(std::string_view settings_after_kind, bool from_wav,
                                                  std::string& error);

class AudioBox final : public SerialPortBackend {
 public:
  AudioBox(std::unique_ptr<PulseEdgeFeed> feed, std::uint32_t read_cost_us, double floor_rate_hz);

  void WriteModemControl(std::uint8_t value) override;
  // Costs read_cost_us like any register read, then only compares the box's clock
  // with the next moment something can happen.
  std::uint8_t ReadModemStatus() override;
  // The whole time first, then the reads on their grid: only those at which something
  // can have happened look at the edges; the others follow from when CTS falls.
  void TallyModemStatus(std::uint64_t reads, std::uint16_t* tally) override;

 private:
  std::uint8_t TakeEdges(std::uint64_t box_now_us);
  // Status of the reads 1..count after `first_box_us` - cost, none of them due for a look.
  void TallyQuietReads(std::uint64_t first_box_us, std::uint64_t count, std::uint16_t* tally) const;

  // The per-read state first. Switched off, nothing is ever due.
  std::uint64_t next_check_us_;
  InterfaceLine line_;
  std::uint64_t power_on_us_ = 0;
  std::uint32_t read_cost_us_;
  std::unique_ptr<PulseEdgeFeed> feed_;
};

// The box of `audio[:...]` (from_wav false) or `wav:FILE[,...]` (from_wav true).
// Empty, with `error` set, when the text does not parse or the WAV file cannot be
// read or is not one the box takes (a file named on the command line that would never
// count is a mistake to stop at). A device that cannot be opened gives one line on
// standard error naming it and the reason, and a port that answers as one with no
// box: devices come and go.
std::unique_ptr<SerialPortBackend> MakeAudioBoxBackend(std::string_view settings_after_kind,
                                                       bool from_wav, std::string& error);

}  // namespace quarne
