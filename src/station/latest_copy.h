#pragma once
// The latest value one thread publishes and other threads read, in three slots: the
// writer fills one, hands it over in one atomic exchange and never waits; readers take
// the newest handed over, waiting only for one another.

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <utility>

namespace quarne {

template <typename T>
class LatestCopy {
 public:
  static constexpr std::size_t Slots = 3;

  // Writer only: `fill(T&)` brings the writer's own slot, which still holds an older
  // value, up to date; then the slot becomes the newest.
  template <typename Fill>
  void Publish(Fill&& fill) {
    std::forward<Fill>(fill)(slots_[writing_]);
    writing_ = handed_over_.exchange(writing_ | NewBit, std::memory_order_acq_rel) & IndexBits;
  }

  // Writer only: which of the three slots the next Publish fills, for a writer that
  // keeps track of what each slot already holds.
  std::size_t WritingSlot() const { return writing_; }

  // Any thread: `use(const T&)` on the newest value published (a default T before any);
  // the writer may publish meanwhile, never into the slot being read.
  template <typename Use>
  auto Read(Use&& use) const {
    std::lock_guard lock(readers_);
    if (handed_over_.load(std::memory_order_acquire) & NewBit)
      reading_ = handed_over_.exchange(reading_, std::memory_order_acq_rel) & IndexBits;
    return std::forward<Use>(use)(std::as_const(slots_[reading_]));
  }

 private:
  static constexpr unsigned IndexBits = 3, NewBit = 4;
  std::array<T, Slots> slots_{};
  unsigned writing_ = 0;
  mutable unsigned reading_ = 1;
  mutable std::atomic<unsigned> handed_over_{2};
  mutable std::mutex readers_;
};

}  // namespace quarne
