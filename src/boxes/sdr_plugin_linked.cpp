// The tests' SDR plug-in: the table of the SDR code they link, through the same
// interface as the installed one.

#include "boxes/library_messages.h"
#include "boxes/sdr_plugin.h"

namespace quarne {

const QuarneSdrPlugin* SdrPlugin(std::string&) {
  static const QuarneSdrPlugin* const plugin = [] {
    const QuarneSdrPlugin* table = quarne_sdr_plugin();
    table->show_library_messages(LibraryMessagesShown() ? 1 : 0);
    return table;
  }();
  return plugin;
}

}  // namespace quarne
