#pragma once
// The radio and sound libraries' own messages (SoapySDR and its modules, ALSA, UHD,
// avahi, RtAudio): complaints about a sound server, a daemon or a card that is not
// there, printed while devices are looked for and opened, which a user takes for
// faults of the station. They are held back unless --verbose asks for them.

#include "machine/quiet_standard_error.h"

namespace quarne {

// Installs ALSA's error handler when ALSA is in the process, and the SDR plug-in
// installs SoapySDR's log handler when it is loaded: their messages go to standard
// error when `shown`, nowhere otherwise.
void SetLibraryMessagesShown(bool shown);
bool LibraryMessagesShown();

// Around a device search or opening on the main thread: what the libraries write
// straight to standard error (UHD's console log, avahi, RtAudio) goes nowhere, unless
// the messages are shown.
using LibraryMessagesHeld = QuietStandardError;

}  // namespace quarne
