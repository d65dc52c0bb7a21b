#pragma once
// /metrics: the snapshot's figures in Prometheus's text format, each with its HELP and
// TYPE lines (described in README.md).

#include <string>

#include "station/station_snapshot.h"
#include "status_page/page_facts.h"

namespace quarne {

constexpr std::string_view MetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// Before the first publication only what the page knows itself: the disk space.
std::string MetricsText(const StationSnapshot& snapshot, const PageFacts& facts);

}  // namespace quarne
