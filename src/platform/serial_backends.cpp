#include "platform/serial_backends.h"

namespace quarne {

std::unique_ptr<SerialPortBackend> MakeSerialBackend(int, std::string_view, std::string&) {
  return std::make_unique<AbsentPortBackend>();
}

}  // namespace quarne
