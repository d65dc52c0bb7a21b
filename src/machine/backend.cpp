/*
 * Keeps the process's one backend in a function-local static that InstallBackend fills and Backend
 * hands out by reference. Backend aborts when it is empty, so code that may run without one asks
 * BackendInstalled first.
 */
#include "machine/backend.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace quarne {

namespace {
std::unique_ptr<PlatformBackend>& InstalledBackend() {
  static std::unique_ptr<PlatformBackend> backend;
  return backend;
}
}  // namespace

void InstallBackend(std::unique_ptr<PlatformBackend> backend) {
  // The assignment destroys the previous backend, so references obtained from Backend before it no
  // longer hold.
  InstalledBackend() = std::move(backend);
}

PlatformBackend& Backend() {
  PlatformBackend* backend = InstalledBackend().get();
  if (backend == nullptr) {
    std::fputs("quarne: no platform backend is installed. Call InstallBackend first "
               "(the program does it at start-up; in-process tests call "
               "quarne::testing::FreshHeadlessMachine).\n",
               stderr);
    std::abort();
  }
  return *backend;
}

bool BackendInstalled() { return InstalledBackend() != nullptr; }

}  // namespace quarne
