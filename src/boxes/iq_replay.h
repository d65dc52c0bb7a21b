#pragma once
// The radio box fed from an IQ recording: the recording's samples at the box's
// clock time go through the receiver in software, then the sound box's chain, as a
// WAV file's sound does (virtual time headless, real time in the window).

#include <memory>
#include <string>

#include "boxes/audio_pulse_chain.h"
#include "boxes/pulse_edge_feed.h"

namespace quarne {

struct IqReplaySettings {
  std::string path;            // a .sigmf-meta, a .sigmf-data or a raw .cu8/.cs16/.cf32
  double rate_hz = 0.0;        // a raw file's sample rate; SigMF says its own
  double freq_hz = 0.0;        // the frequency tuned; 0: the recording's centre. A raw file's centre.
  bool loop = false;           // from the start again after the end
  PulseChainSettings chain;    // the band heard, in Hz above the frequency tuned
};

// Empty, with `reason` set, when the recording cannot be used.
std::unique_ptr<PulseEdgeFeed> OpenIqReplay(const IqReplaySettings& settings, std::string& reason);

}  // namespace quarne
