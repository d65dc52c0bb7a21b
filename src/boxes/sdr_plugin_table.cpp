// The SDR plug-in's side of its table (boxes/sdr_plugin_abi.h): the radio's capture
// and the IQ replay behind plain C functions. The plug-in's build exports
// quarne_sdr_plugin alone; the tests link this file in and call it directly.

#include "boxes/sdr_plugin_abi.h"

#include <SoapySDR/Logger.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "boxes/iq_replay.h"
#include "boxes/library_messages.h"
#include "boxes/sdr_capture.h"

struct QuarneSdrFeed {
  std::unique_ptr<quarne::PulseEdgeFeed> feed;
};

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
void ShowLibraryMessages(int shown) {
  LetLibraryMessagesThrough(shown != 0);
  SoapySDR_registerLogHandler(SoapyMessage);
}

PulseChainSettings ChainOf(const QuarneSdrChain& chain) {
  return PulseChainSettings{AudioBand{chain.band_low_hz, chain.band_high_hz}, chain.floor_rate_hz};
}

void CopyReason(const std::string& reason, char* out, std::size_t size) {
  if (size == 0) return;
  std::snprintf(out, size, "%s", reason.c_str());
}

// Whatever a feed throws is the plug-in's own failure: it stays this side of the table.
QuarneSdrFeed* Opened(std::unique_ptr<PulseEdgeFeed> feed, const std::string& reason, char* out, std::size_t size) {
  if (!feed) {
    CopyReason(reason, out, size);
    return nullptr;
  }
  return new QuarneSdrFeed{std::move(feed)};
}

QuarneSdrFeed* OpenCapture(const QuarneSdrCaptureSettings* c, char* reason_out, std::size_t reason_size) noexcept {
  SdrSettings settings;
  settings.device_args = c->device_args;
  settings.tuned_hz = c->tuned_hz;
  settings.rate_hz = c->rate_hz;
  settings.gain_mode = c->gain_mode == QUARNE_SDR_GAIN_FIXED  ? SdrGainMode::Fixed
                       : c->gain_mode == QUARNE_SDR_GAIN_AUTO ? SdrGainMode::Automatic
                                                              : SdrGainMode::MiddleOfRange;
  settings.gain_db = c->gain_db;
  settings.ppm = c->ppm;
  settings.chain = ChainOf(c->chain);
  std::string reason;
  std::unique_ptr<PulseEdgeFeed> feed = OpenSdrCapture(settings, reason);
  return Opened(std::move(feed), reason, reason_out, reason_size);
}

QuarneSdrFeed* OpenReplay(const QuarneIqReplaySettings* c, char* reason_out, std::size_t reason_size) noexcept {
  const IqReplaySettings settings{c->path, c->rate_hz, c->freq_hz, c->loop != 0, ChainOf(c->chain)};
  std::string reason;
  std::unique_ptr<PulseEdgeFeed> feed = OpenIqReplay(settings, reason);
  return Opened(std::move(feed), reason, reason_out, reason_size);
}

constexpr QuarneSdrPlugin Table = {
    .abi = QUARNE_SDR_PLUGIN_ABI,
    .table_size = sizeof(QuarneSdrPlugin),
    .version = QUARNE_VERSION,
    .show_library_messages = ShowLibraryMessages,
    .open_sdr_capture = OpenCapture,
    .open_iq_replay = OpenReplay,
    .start = [](QuarneSdrFeed* f) noexcept { f->feed->Start(); },
    .stop = [](QuarneSdrFeed* f) noexcept { f->feed->Stop(); },
    .consume_edges_until = [](QuarneSdrFeed* f, std::uint64_t now_us, std::uint64_t* next_check_us,
                              std::uint64_t* last_edge_us) noexcept -> int {
      return f->feed->ConsumeEdgesUntil(now_us, *next_check_us, *last_edge_us) ? 1 : 0;
    },
    .close = [](QuarneSdrFeed* f) noexcept { delete f; },
    .list_devices = []() noexcept { return ListSdrDevices(); },
};

}  // namespace

}  // namespace quarne

extern "C" __attribute__((visibility("default"))) const QuarneSdrPlugin* quarne_sdr_plugin(void) {
  return &quarne::Table;
}
