/*
 * Answers from the caller's clock and generation, compared with what Shown last recorded; Shown
 * must therefore follow each frame, or the same frame stays due.
 */
#include "host/frame_schedule.h"

#include <algorithm>

namespace quarne {

bool FrameSchedule::NeedsUpload(std::uint64_t generation) const {
  return !shown_once_ || generation != shown_generation_;
}

bool FrameSchedule::Pending(std::uint64_t generation) const { return content_lost_ || NeedsUpload(generation); }

bool FrameSchedule::Due(std::uint64_t now_ns, std::uint64_t generation) const {
  return Pending(generation) && now_ns >= next_frame_ns_;
}

void FrameSchedule::Shown(std::uint64_t now_ns, std::uint64_t generation) {
  shown_once_ = true;
  content_lost_ = false;
  shown_generation_ = generation;
  next_frame_ns_ = now_ns + FrameIntervalNs;
}

std::uint32_t FrameSchedule::WaitBudgetMs(std::uint64_t now_ns, std::uint64_t generation,
                                          std::uint32_t longest_ms) const {
  if (!Pending(generation)) return longest_ms;
  if (next_frame_ns_ <= now_ns) return 0;
  // Rounded up: 1,200,000 ns left gives 2 ms, where 1 ms would wake the caller before the frame is
  // due.
  const std::uint64_t until_frame_ms = (next_frame_ns_ - now_ns + 999'999) / 1'000'000;
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(longest_ms, until_frame_ms));
}

}  // namespace quarne
