#pragma once
// `--http`: the status page started beside the station, serving the station folder.

#include "status_page/listen_address.h"

namespace quarne {

// One line on standard error: the page's addresses, or why it could not listen (the
// station then counts without it); a second when the page is open beyond this computer.
// The page stops when the program ends.
void StartStatusPage(const ListenAddress& address);

}  // namespace quarne
