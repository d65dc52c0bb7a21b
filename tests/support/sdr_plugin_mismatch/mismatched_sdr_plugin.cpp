// An SDR plug-in of another interface than the program's, as a quarne-sdr of another
// version would be: the program must refuse it before calling anything in it.

#include <cstdlib>

#include "boxes/sdr_plugin_abi.h"

namespace {

// Every function ends the program: the test that loads this module fails if one is called.
[[noreturn]] void Called() { std::abort(); }

const QuarneSdrPlugin Table = {
    .abi = QUARNE_SDR_PLUGIN_ABI + 1,
    .table_size = sizeof(QuarneSdrPlugin),
    .version = "0.0",
    .show_library_messages = [](int) { Called(); },
    .open_sdr_capture = [](const QuarneSdrCaptureSettings*, char*, size_t) -> QuarneSdrFeed* { Called(); },
    .open_iq_replay = [](const QuarneIqReplaySettings*, char*, size_t) -> QuarneSdrFeed* { Called(); },
    .start = [](QuarneSdrFeed*) { Called(); },
    .stop = [](QuarneSdrFeed*) { Called(); },
    .consume_edges_until = [](QuarneSdrFeed*, uint64_t, uint64_t*, uint64_t*) -> int { Called(); },
    .close = [](QuarneSdrFeed*) { Called(); },
    .list_devices = []() -> int { Called(); },
};

}  // namespace

extern "C" const QuarneSdrPlugin* quarne_sdr_plugin(void) { return &Table; }
