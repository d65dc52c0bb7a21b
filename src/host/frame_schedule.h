#pragma once
// When the window shows the surface again: only when something changed (a drawing
// call moved the surface's generation, or the window lost its content), and at most
// 60 times a second.

#include <cstdint>

namespace quarne {

class FrameSchedule {
 public:
  static constexpr std::uint64_t FrameIntervalNs = 1'000'000'000 / 60;

  // Something waits to be shown.
  bool Pending(std::uint64_t generation) const;
  // Something waits and the frame interval since the last frame has passed.
  bool Due(std::uint64_t now_ns, std::uint64_t generation) const;
  // The surface's pixels changed since they were last uploaded.
  bool NeedsUpload(std::uint64_t generation) const;
  void Shown(std::uint64_t now_ns, std::uint64_t generation);
  // The window was exposed or resized: its content must be drawn again.
  void ContentLost() { content_lost_ = true; }
  // The window lost its content since the last frame: the next shows all of it.
  bool ContentLostSinceShown() const { return content_lost_; }
  // How long a wait may last so that a pending frame is shown on time: `longest_ms`
  // when nothing waits, else at most until the next frame may be shown.
  std::uint32_t WaitBudgetMs(std::uint64_t now_ns, std::uint64_t generation, std::uint32_t longest_ms) const;

 private:
  bool shown_once_ = false;
  bool content_lost_ = false;
  std::uint64_t shown_generation_ = 0;
  std::uint64_t next_frame_ns_ = 0;
};

}  // namespace quarne
