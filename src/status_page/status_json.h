#pragma once
// /status.json: the snapshot's figures for programs (one object, described in README.md).

#include <string>

#include "station/station_snapshot.h"
#include "status_page/page_facts.h"

namespace quarne {

// Before the first publication every figure of the station is null.
std::string StatusJson(const StationSnapshot& snapshot, const PageFacts& facts);

}  // namespace quarne
