#pragma once
// Builds a COM port's backend from its command-line source. What a source can be is
// one table, PortSources(): the factory, --help, the messages that refuse a source and
// the manual page's test all read it.

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "boxes/source_keys.h"
#include "machine/serial_port.h"

namespace quarne {

// One kind of source. `kind` is what the source starts with: the word alone or followed
// by ':' ("sim", "sim:seed=3"), or "/" for any device path. A kind with neither lead
// nor keys ("io") is the word alone.
struct PortSource {
  std::string_view kind;
  std::string_view lead = {};  // what must follow "kind:" before any key ("FILE")
  std::span<const SourceKey> keys = {};
  std::string_view help;  // what it is, a line of --help
  // `after_kind` is the text after "kind:", empty for the word alone.
  std::unique_ptr<SerialPortBackend> (*make)(int com_number, std::string_view source, std::string_view after_kind,
                                             std::string& error);
};

// In the order --help lists them.
std::span<const PortSource> PortSources();

// How the source is written: "/dev/...", "io", "sim[:seed=N,...]", "wav:FILE[,loop,...]".
std::string PortSourceForm(const PortSource& source);

// What a source can be, for the messages that refuse one: every form, in one line.
std::string SerialSourceForms();

// Empty when the source is empty, its form is unknown or its keys do not parse, with `error` set.
// A file named by msr: or wav: that cannot be read is an error too (an IQ recording
// that cannot be used is, like a device, a warning and a port with no box), and so is
// sdr: or iq: without the SDR plug-in (boxes/sdr_plugin). A well-formed
// source whose device cannot be opened gives a working fallback backend after one
// warning line on standard error.
std::unique_ptr<SerialPortBackend> MakeSerialBackend(int com_number, std::string_view source,
                                                     std::string& error);

}  // namespace quarne
