#include "boxes/library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quarne {

namespace {

// snd_lib_error_handler_t, as ALSA declares it.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
  if (!LibraryMessagesLetThrough()) return;
  std::fprintf(stderr, "ALSA lib %s:%d:(%s) ", file, line, function);
  va_list args;
  va_start(args, fmt);
  std::vfprintf(stderr, fmt, args);
  va_end(args);
  if (err != 0) std::fprintf(stderr, ": %s", std::strerror(err < 0 ? -err : err));
  std::fputc('\n', stderr);
}

// ALSA comes in through the sound library; the station does not link it itself.
void SetAlsaErrorHandler() {
  const auto set = reinterpret_cast<AlsaSetErrorHandler>(dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"));
  if (set != nullptr) set(AlsaMessage);
}

}  // namespace

void SetLibraryMessagesShown(bool shown) {
  LetLibraryMessagesThrough(shown);
  SetAlsaErrorHandler();
}

bool LibraryMessagesShown() { return LibraryMessagesLetThrough(); }

}  // namespace quarne
