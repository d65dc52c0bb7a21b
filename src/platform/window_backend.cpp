#include "platform/window_backend.h"

namespace quarne {

std::unique_ptr<PlatformBackend> MakeWindowBackend(const WindowOptions&, std::string& error) {
  error = "no window backend in this build";
  return nullptr;
}

}  // namespace quarne
