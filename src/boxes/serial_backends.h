#pragma once
// Builds a COM port's backend from its command-line source:
//   /dev/...            a serial device          io          direct register access
//   msr:FILE            bytes replayed from FILE sim[:k=v,...] the simulated interface box
//   audio[:...], wav:FILE[,...]                  the box driven by sound
//   sdr:freq=HZ[,...], iq:FILE[,...]             the box driven by a radio's IQ samples

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "machine/serial_port.h"

namespace quarne {

// What a source can be, for the messages that refuse one.
std::string_view SerialSourceForms();

// Empty when the source is empty, its form is unknown or its keys do not parse, with `error` set.
// A file named by msr: or wav: that cannot be read is an error too (an IQ recording
// that cannot be used is, like a device, a warning and a port with no box). A well-formed
// source whose device cannot be opened gives a working fallback backend after one
// warning line on standard error.
std::unique_ptr<SerialPortBackend> MakeSerialBackend(int com_number, std::string_view source,
                                                     std::string& error);

}  // namespace quarne
