#pragma once
// What the status page learns beside the snapshot, at the moment of a request.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "status_page/day_history.h"

namespace quarne {

// Blocks end every few seconds, or every quarter minute at the highest sampling
// count; a snapshot older than this means the loop is elsewhere.
constexpr double StaleSnapshotSeconds = 60.0;

struct PageFacts {
  std::optional<double> snapshot_age_s;          // real seconds; none before the first publication
  std::optional<std::uint64_t> disk_free_bytes;  // none when the folder cannot be asked
  std::vector<std::string> station_files;        // present in the folder, sorted
  std::vector<PastDay> days;                     // the day files, newest first
  std::vector<std::string> last_echoes;          // the echo log's last lines, oldest first
  bool screen_copied = false;                    // a copy of the screen exists, the calibration's too
};

inline bool Acquiring(const PageFacts& facts) {
  return facts.snapshot_age_s && *facts.snapshot_age_s < StaleSnapshotSeconds;
}

}  // namespace quarne
