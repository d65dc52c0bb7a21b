#include "boxes/library_messages.h"

#include <SoapySDR/Logger.h>
#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace quarne {

namespace {


const char* LevelName(SoapySDRLogLevel level) {
  switch (level) {
    case SOAPY_SDR_FATAL: return "FATAL";
    case SOAPY_SDR_CRITICAL: return "CRITICAL";
    case SOAPY_SDR_ERROR: return "ERROR";
    case SOAPY_SDR_WARNING: return "WARNING";
    case SOAPY_SDR_NOTICE: return "NOTICE";
    case SOAPY_SDR_INFO: return "INFO";
    case SOAPY_SDR_DEBUG: return "DEBUG";
    case SOAPY_SDR_TRACE: return "TRACE";
    case SOAPY_SDR_SSI: return "SSI";
  }
  return "LOG";
}

void SoapyMessage(const SoapySDRLogLevel level, const char* message) {
  if (!LibraryMessagesLetThrough()) return;
  // The stream's one-letter status marks (overflow, underflow) come without a line end.
  if (level == SOAPY_SDR_SSI) {
    std::fputs(message, stderr);
    return;
  }
  std::fprintf(stderr, "[%s] %s\n", LevelName(level), message);
}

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
  SoapySDR_registerLogHandler(SoapyMessage);
  SetAlsaErrorHandler();
}

bool LibraryMessagesShown() { return LibraryMessagesLetThrough(); }

}  // namespace quarne
