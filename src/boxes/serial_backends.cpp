#include "boxes/serial_backends.h"

#include "boxes/audio_box.h"
#include "boxes/radio_box.h"
#include "boxes/serial_device.h"
#include "boxes/serial_io_ports.h"
#include "boxes/serial_msr_file.h"
#include "boxes/sim_box.h"

namespace quarne {

namespace {

bool IsKind(std::string_view source, std::string_view kind) {
  return source == kind || (source.starts_with(kind) && source.size() > kind.size() && source[kind.size()] == ':');
}

std::string_view AfterKind(std::string_view source, std::string_view kind) {
  return source.size() > kind.size() ? source.substr(kind.size() + 1) : std::string_view{};
}

}  // namespace

std::string_view SerialSourceForms() {
  return "a device path such as /dev/ttyUSB0, io, msr:FILE, sim[:key=value,...], "
         "audio[:device=NAME,band=LO-HI,read-us=X,rate=HZ], wav:FILE[,loop,band=LO-HI,read-us=X,rate=HZ], "
         "sdr:freq=HZ[,device=ARGS,rate=HZ,gain=DB|auto,ppm=X,beat=HZ,band=LO-HI,read-us=X] or "
         "iq:FILE[,loop,rate=HZ,freq=HZ,beat=HZ,band=LO-HI,read-us=X]";
}

std::unique_ptr<SerialPortBackend> MakeSerialBackend(int com_number, std::string_view source,
                                                     std::string& error) {
  if (source.empty()) {
    error = "needs a source (" + std::string(SerialSourceForms()) + ")";
    return nullptr;
  }
  if (source.starts_with('/')) return MakeSerialDeviceBackend(com_number, std::string(source));
  if (source == "io") return MakeIoPortBackend(com_number);
  if (source.starts_with("msr:")) {
    const std::string_view path = AfterKind(source, "msr");
    if (path.empty()) {
      error = "msr: needs a file (msr:FILE)";
      return nullptr;
    }
    return MakeMsrFileBackend(std::string(path), error);
  }
  if (IsKind(source, "sim")) {
    const auto settings = ParseSimBoxSettings(AfterKind(source, "sim"), error);
    if (!settings) return nullptr;
    return std::make_unique<SimBox>(*settings);
  }
  if (IsKind(source, "audio")) return MakeAudioBoxBackend(AfterKind(source, "audio"), false, error);
  if (source.starts_with("wav:")) return MakeAudioBoxBackend(AfterKind(source, "wav"), true, error);
  if (IsKind(source, "sdr")) return MakeRadioBoxBackend(AfterKind(source, "sdr"), false, error);
  if (source.starts_with("iq:")) return MakeRadioBoxBackend(AfterKind(source, "iq"), true, error);
  error = "unknown interface \"" + std::string(source) + "\" (" + std::string(SerialSourceForms()) + ")";
  return nullptr;
}

}  // namespace quarne
