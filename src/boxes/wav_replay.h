#pragma once
// The sound-driven box fed from a WAV file (8- or 16-bit PCM, mono, or several
// channels mixed to mono). The file's sample at the box's clock time is what the box
// hears: virtual time in the headless driver (so a replay is deterministic), real
// time in the window. After the end: silence, or the file again from its start.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "boxes/audio_pulse_chain.h"
#include "boxes/pulse_edge_feed.h"

namespace quarne {

// Empty, with `reason` set, when the file cannot be read or its format is not one
// the box takes.
std::unique_ptr<PulseEdgeFeed> OpenWavReplay(const std::string& path, bool loop,
                                             const PulseChainSettings& settings,
                                             std::string& reason);
// The same from a WAV file's bytes (at most INT_MAX of them) already in memory.
std::unique_ptr<PulseEdgeFeed> OpenWavReplayFromBytes(std::string_view bytes, bool loop,
                                                      const PulseChainSettings& settings,
                                                      std::string& reason);

}  // namespace quarne
