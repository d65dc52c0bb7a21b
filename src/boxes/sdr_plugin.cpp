#include "boxes/sdr_plugin.h"

#include <dlfcn.h>

#include <cstdio>
#include <system_error>

#include "boxes/library_messages.h"

namespace quarne {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t ReasonBytes = 2048;

std::string NotInstalled(const fs::path& path) {
  std::string line = std::string("the SDR plug-in is not installed: ") + SdrPluginInstallHint;
  if (!path.empty()) line += " (it would be " + path.string() + ")";
  return line;
}

std::string Refused(const fs::path& path, const std::string& why) {
  return "the SDR plug-in " + path.string() + " " + why + ": reinstall quarne-sdr of this quarne's version";
}

class PluginFeed final : public PulseEdgeFeed {
 public:
  PluginFeed(const QuarneSdrPlugin& plugin, QuarneSdrFeed* feed) : plugin_(plugin), feed_(feed) {}
  ~PluginFeed() override { plugin_.close(feed_); }
  PluginFeed(const PluginFeed&) = delete;
  PluginFeed& operator=(const PluginFeed&) = delete;

  void Start() override { plugin_.start(feed_); }
  void Stop() override { plugin_.stop(feed_); }
  bool ConsumeEdgesUntil(std::uint64_t now_us, std::uint64_t& next_check_us, std::uint64_t& last_edge_us) override {
    return plugin_.consume_edges_until(feed_, now_us, &next_check_us, &last_edge_us) != 0;
  }

 private:
  const QuarneSdrPlugin& plugin_;
  QuarneSdrFeed* feed_;
};

std::unique_ptr<PulseEdgeFeed> Feed(const QuarneSdrPlugin& plugin, QuarneSdrFeed* feed, const char* why,
                                    std::string& reason) {
  if (feed == nullptr) {
    reason = why;
    return nullptr;
  }
  return std::make_unique<PluginFeed>(plugin, feed);
}

QuarneSdrChain ChainOf(const PulseChainSettings& chain) {
  return QuarneSdrChain{chain.band.low_hz, chain.band.high_hz, chain.floor_rate_hz};
}

}  // namespace

const QuarneSdrPlugin* LoadSdrPlugin(const fs::path& path, std::string& problem) {
  std::error_code error;
  if (path.empty() || !path.is_absolute() || !fs::is_regular_file(path, error)) {
    problem = NotInstalled(path);
    return nullptr;
  }
  // Never closed: the table and the feeds' code stay until the program ends.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    problem = Refused(path, std::string("cannot be loaded (") + (why ? why : "no reason given") + ")");
    return nullptr;
  }
  using Entry = const QuarneSdrPlugin* (*)();
  const auto entry = reinterpret_cast<Entry>(dlsym(library, QUARNE_SDR_PLUGIN_ENTRY));
  const QuarneSdrPlugin* plugin = entry ? entry() : nullptr;
  if (plugin == nullptr) {
    problem = Refused(path, std::string("has no ") + QUARNE_SDR_PLUGIN_ENTRY + " table");
    dlclose(library);
    return nullptr;
  }
  if (plugin->abi != QUARNE_SDR_PLUGIN_ABI || plugin->table_size != sizeof(QuarneSdrPlugin)) {
    problem = Refused(path, "has interface " + std::to_string(plugin->abi) + " (" + std::to_string(plugin->table_size) +
                                " bytes), this quarne takes interface " + std::to_string(QUARNE_SDR_PLUGIN_ABI) +
                                " (" + std::to_string(sizeof(QuarneSdrPlugin)) + " bytes)");
    dlclose(library);
    return nullptr;
  }
  plugin->show_library_messages(LibraryMessagesShown() ? 1 : 0);
  return plugin;
}

std::unique_ptr<PulseEdgeFeed> OpenPluginSdrCapture(const QuarneSdrPlugin& plugin, const SdrSettings& settings,
                                                    std::string& reason) {
  const int gain_mode = settings.gain_mode == SdrGainMode::Fixed       ? QUARNE_SDR_GAIN_FIXED
                        : settings.gain_mode == SdrGainMode::Automatic ? QUARNE_SDR_GAIN_AUTO
                                                                       : QUARNE_SDR_GAIN_MIDDLE;
  const QuarneSdrCaptureSettings given{settings.device_args.c_str(), settings.tuned_hz, settings.rate_hz, gain_mode,
                                       settings.gain_db,             settings.ppm,      ChainOf(settings.chain)};
  char why[ReasonBytes] = "";
  return Feed(plugin, plugin.open_sdr_capture(&given, why, sizeof why), why, reason);
}

std::unique_ptr<PulseEdgeFeed> OpenPluginIqReplay(const QuarneSdrPlugin& plugin, const IqReplaySettings& settings,
                                                  std::string& reason) {
  const QuarneIqReplaySettings given{settings.path.c_str(), settings.rate_hz, settings.freq_hz, settings.loop ? 1 : 0,
                                     ChainOf(settings.chain)};
  char why[ReasonBytes] = "";
  return Feed(plugin, plugin.open_iq_replay(&given, why, sizeof why), why, reason);
}

int ListSdrDevicesWithPlugin() {
  std::string problem;
  const QuarneSdrPlugin* plugin = SdrPlugin(problem);
  if (plugin == nullptr) {
    std::fprintf(stderr, "quarne: cannot list the SDR devices: %s\n", problem.c_str());
    return 1;
  }
  return plugin->list_devices();
}

}  // namespace quarne
