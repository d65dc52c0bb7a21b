#include "boxes/serial_backends.h"

#include "boxes/audio_box.h"
#include "boxes/radio_box.h"
#include "boxes/serial_device.h"
#include "boxes/serial_io_ports.h"
#include "boxes/serial_msr_file.h"
#include "boxes/sim_box.h"

namespace quarne {

namespace {

using Made = std::unique_ptr<SerialPortBackend>;

constexpr std::string_view DevicePathKind = "/";

constexpr PortSource SourceTable[] = {
    {.kind = DevicePathKind,
     .help = "that serial device, a USB adapter for one: the box is\n"
             "powered through DTR and RTS and pulses CTS",
     .make = [](int com, std::string_view source, std::string_view, std::string&) -> Made {
       return MakeSerialDeviceBackend(com, std::string(source));
     }},
    {.kind = "io",
     .help = "the UART's registers at the legacy address, for a PC\nwith a real 16550 (needs root)",
     .make = [](int com, std::string_view, std::string_view, std::string&) -> Made { return MakeIoPortBackend(com); }},
    {.kind = "sim",
     .keys = SimSourceKeys,
     .help = "the simulated interface box",
     .make = [](int, std::string_view, std::string_view keys, std::string& error) -> Made {
       const auto settings = ParseSimBoxSettings(keys, error);
       if (!settings) return nullptr;
       return std::make_unique<SimBox>(*settings);
     }},
    {.kind = "audio",
     .keys = AudioSourceKeys,
     .help = "the receiver's audio on the sound card's input, turned\ninto the box's pulses",
     .make = [](int, std::string_view, std::string_view keys, std::string& error) -> Made {
       return MakeAudioBoxBackend(keys, false, error);
     }},
    {.kind = "wav",
     .lead = "FILE",
     .keys = WavSourceKeys,
     .help = "the same from a recording of the receiver's audio\n(8- or 16-bit PCM WAV)",
     .make = [](int, std::string_view, std::string_view keys, std::string& error) -> Made {
       return MakeAudioBoxBackend(keys, true, error);
     }},
    {.kind = "sdr",
     .keys = SdrSourceKeys,
     .help = "a software-defined radio through SoapySDR, with the\nreceiver made in software",
     .make = [](int, std::string_view, std::string_view keys, std::string& error) -> Made {
       return MakeRadioBoxBackend(keys, false, error);
     }},
    {.kind = "iq",
     .lead = "FILE",
     .keys = IqSourceKeys,
     .help = "the same from an IQ recording: SigMF, or raw .cu8,\n.cs16 or .cf32",
     .make = [](int, std::string_view, std::string_view keys, std::string& error) -> Made {
       return MakeRadioBoxBackend(keys, true, error);
     }},
    {.kind = "msr",
     .lead = "FILE",
     .help = "status bytes replayed from FILE (for exact tests)",
     .make = [](int, std::string_view, std::string_view path, std::string& error) -> Made {
       if (path.empty()) {
         error = "msr: needs a file (msr:FILE)";
         return nullptr;
       }
       return MakeMsrFileBackend(std::string(path), error);
     }},
};

bool IsOfKind(std::string_view source, const PortSource& row) {
  if (row.kind == DevicePathKind) return source.starts_with('/');
  if (source == row.kind) return true;
  const bool takes_more = !row.lead.empty() || !row.keys.empty();
  return takes_more && source.size() > row.kind.size() && source.starts_with(row.kind) &&
         source[row.kind.size()] == ':';
}

}  // namespace

std::span<const PortSource> PortSources() { return SourceTable; }

std::string PortSourceForm(const PortSource& source) {
  if (source.kind == DevicePathKind) return "/dev/...";
  return SourceForm(source.kind, source.lead, source.keys);
}

std::string SerialSourceForms() {
  std::string forms;
  const std::span<const PortSource> sources = PortSources();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (i > 0) forms += i + 1 == sources.size() ? " or " : ", ";
    forms += sources[i].kind == DevicePathKind ? "a device path such as /dev/ttyUSB0" : PortSourceForm(sources[i]);
  }
  return forms;
}

std::unique_ptr<SerialPortBackend> MakeSerialBackend(int com_number, std::string_view source,
                                                     std::string& error) {
  if (source.empty()) {
    error = "needs a source (" + SerialSourceForms() + ")";
    return nullptr;
  }
  for (const PortSource& row : PortSources()) {
    if (!IsOfKind(source, row)) continue;
    const std::string_view after_kind = source.size() > row.kind.size() ? source.substr(row.kind.size() + 1)
                                                                         : std::string_view{};
    return row.make(com_number, source, row.kind == DevicePathKind ? source : after_kind, error);
  }
  error = "unknown interface \"" + std::string(source) + "\" (" + SerialSourceForms() + ")";
  return nullptr;
}

}  // namespace quarne
