#pragma once
// The window backend: the surface in a desktop window, real time, real input.

#include <memory>
#include <string>

#include "machine/backend.h"

namespace quarne {

struct WindowOptions {
  int scale = 0;  // 0: the largest whole factor that fits, at most 3
};

// Empty, with `error` set, when no window can be opened.
std::unique_ptr<PlatformBackend> MakeWindowBackend(const WindowOptions& options, std::string& error);

}  // namespace quarne
