#pragma once
// The radio box fed from a software-defined radio through SoapySDR. The samples are
// read on a capture thread of the box's own, turned into audio by the receiver and
// into pulse edges by the sound box's chain, and handed to the station's thread
// through the same lock-free timeline as a sound card's, so a read never waits,
// locks, allocates or calls the system. A device that goes away is looked for again
// until it comes back; meanwhile the port hears nothing.

#include <memory>
#include <string>

#include "boxes/audio_pulse_chain.h"
#include "boxes/pulse_edge_feed.h"

namespace quarne {

enum class SdrGainMode {
  MiddleOfRange,  // no gain given: the middle of the device's range, automatic gain off
  Fixed,          // gain=DB
  Automatic,      // gain=auto: the device's automatic gain control
};

struct SdrSettings {
  std::string device_args;  // SoapySDR device arguments ("driver=rtlsdr"); empty: the first device
  double tuned_hz = 0.0;    // the frequency tuned: what lies above it is heard
  double rate_hz = 0.0;     // 0: a rate the device supports near DefaultSdrRateHz
  SdrGainMode gain_mode = SdrGainMode::MiddleOfRange;
  double gain_db = 0.0;     // with Fixed
  double ppm = 0.0;         // the frequency correction of the device's oscillator
  PulseChainSettings chain; // the band heard, in Hz above the frequency tuned
};

constexpr double DefaultSdrRateHz = 250000.0;

// Empty, with `reason` set, when SoapySDR finds no such device or it cannot be set up.
std::unique_ptr<PulseEdgeFeed> OpenSdrCapture(const SdrSettings& settings, std::string& reason);

// Prints the devices SoapySDR sees on standard output; the exit status of --list-sdr.
int ListSdrDevices();

}  // namespace quarne
