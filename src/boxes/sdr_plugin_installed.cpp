// The program's SDR plug-in: the installed one, in the plug-ins' folder of the
// program's install (or beside it in the build tree), loaded once.

#include "boxes/sdr_plugin.h"
#include "machine/readme_location.h"

namespace quarne {

const QuarneSdrPlugin* SdrPlugin(std::string& problem) {
  static std::string first_problem;
  static const QuarneSdrPlugin* const plugin = [] {
    const std::filesystem::path folder = PluginFolder();
    return LoadSdrPlugin(folder.empty() ? folder : folder / SdrPluginFileName, first_problem);
  }();
  if (plugin == nullptr) problem = first_problem;
  return plugin;
}

}  // namespace quarne
