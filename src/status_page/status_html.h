#pragma once
// The page at /: the running hour's count, the day's hours as a chart, the health, the
// live screen and the station's files, refreshing itself; made for a phone's width.

#include <string>

#include "station/station_snapshot.h"
#include "status_page/page_facts.h"

namespace quarne {

// Seconds between two loads of the page.
constexpr int PageRefreshSeconds = 10;

std::string StatusHtml(const StationSnapshot& snapshot, const PageFacts& facts);

}  // namespace quarne
