#pragma once
// The SDR plug-in as the program sees it: quarne-sdr.so, of the quarne-sdr package,
// holds the radio's capture and the IQ replay with the libraries only they need. It
// is loaded from the one folder the install gives (machine/readme_location), and
// only when a source asks for it; a station without a radio never loads it.

#include <filesystem>
#include <memory>
#include <string>

#include "boxes/iq_replay.h"
#include "boxes/pulse_edge_feed.h"
#include "boxes/sdr_capture.h"
#include "boxes/sdr_plugin_abi.h"

namespace quarne {

inline constexpr const char* SdrPluginFileName = "quarne-sdr.so";
inline constexpr const char* SdrPluginInstallHint = "sudo apt install quarne-sdr";

// The plug-in at `path`, loaded and its table checked; null, with `problem` a line
// saying why and how to mend it, when it is not there or is not one this program takes.
const QuarneSdrPlugin* LoadSdrPlugin(const std::filesystem::path& path, std::string& problem);

// The plug-in this program uses, the same on every call: the installed one, loaded on
// the first (sdr_plugin_installed.cpp, in the program), or the one linked into the
// tests (sdr_plugin_linked.cpp). Null, with `problem`, as LoadSdrPlugin.
const QuarneSdrPlugin* SdrPlugin(std::string& problem);

// The plug-in's feeds, as the sound box takes them; empty, with `reason`, as
// OpenSdrCapture and OpenIqReplay.
std::unique_ptr<PulseEdgeFeed> OpenPluginSdrCapture(const QuarneSdrPlugin& plugin, const SdrSettings& settings,
                                                    std::string& reason);
std::unique_ptr<PulseEdgeFeed> OpenPluginIqReplay(const QuarneSdrPlugin& plugin, const IqReplaySettings& settings,
                                                  std::string& reason);

// --list-sdr: the plug-in's list of devices, or a line saying how to get the plug-in
// (and status 1).
int ListSdrDevicesWithPlugin();

}  // namespace quarne
