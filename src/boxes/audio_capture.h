#pragma once
// The sound-driven box fed from a sound card's capture device through SDL. The
// sound is turned into pulse edges on SDL's capture thread and handed to the
// station's thread through a lock-free queue, so a read never waits, locks,
// allocates or calls the system.

#include <memory>
#include <string>

#include "boxes/audio_pulse_chain.h"
#include "boxes/pulse_edge_feed.h"

namespace quarne {

// `device_name` empty: the system's default capture device. Otherwise the device of
// that exact name, or the only one whose name contains it (case ignored). Empty,
// with `reason` set, when audio or the device cannot be opened.
std::unique_ptr<PulseEdgeFeed> OpenAudioCapture(const std::string& device_name,
                                                const PulseChainSettings& settings,
                                                std::string& reason);

// Prints the capture devices on standard output; the exit status of --list-audio.
int ListAudioCaptureDevices();

}  // namespace quarne
