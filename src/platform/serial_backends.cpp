#include "platform/serial_backends.h"

#include "platform/audio_box.h"
#include "platform/serial_device.h"
#include "platform/serial_io_ports.h"
#include "platform/serial_msr_file.h"
#include "platform/sim_box.h"

namespace quarne {

namespace {

constexpr std::string_view KnownForms =
    "a device path such as /dev/ttyUSB0, io, msr:FILE, sim[:key=value,...], "
    "audio[:device=NAME,band=LO-HI] or wav:FILE[,loop]";

bool IsKind(std::string_view spec, std::string_view kind) {
  return spec == kind || (spec.starts_with(kind) && spec.size() > kind.size() && spec[kind.size()] == ':');
}

std::string_view AfterKind(std::string_view spec, std::string_view kind) {
  return spec.size() > kind.size() ? spec.substr(kind.size() + 1) : std::string_view{};
}

}  // namespace

std::unique_ptr<SerialPortBackend> MakeSerialBackend(int com_number, std::string_view spec,
                                                     std::string& error) {
  if (spec.starts_with('/')) return MakeSerialDeviceBackend(com_number, std::string(spec));
  if (spec == "io") return MakeIoPortBackend(com_number);
  if (spec.starts_with("msr:")) {
    const std::string_view path = AfterKind(spec, "msr");
    if (path.empty()) {
      error = "msr: needs a file (msr:FILE)";
      return nullptr;
    }
    return MakeMsrFileBackend(std::string(path), error);
  }
  if (IsKind(spec, "sim")) {
    const auto settings = ParseSimBoxSpec(AfterKind(spec, "sim"), error);
    if (!settings) return nullptr;
    return std::make_unique<SimBox>(*settings);
  }
  if (IsKind(spec, "audio")) return MakeAudioBoxBackend(AfterKind(spec, "audio"), false, error);
  if (spec.starts_with("wav:")) return MakeAudioBoxBackend(AfterKind(spec, "wav"), true, error);
  error = "unknown interface \"" + std::string(spec) + "\" (" + std::string(KnownForms) + ")";
  return nullptr;
}

}  // namespace quarne
