#pragma once
// A fixed-capacity ring for one producer thread and one consumer thread: no lock,
// no allocation after construction. The producer owns `tail_`, the consumer `head_`.

#include <array>
#include <atomic>
#include <cstddef>
#include <type_traits>

namespace quarne {

template <typename T, std::size_t CapacityPowerOfTwo>
class SpscQueue {
  static_assert(CapacityPowerOfTwo >= 2 && (CapacityPowerOfTwo & (CapacityPowerOfTwo - 1)) == 0,
                "the capacity must be a power of two");
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  static constexpr std::size_t Capacity = CapacityPowerOfTwo;

  // Producer side: false (and nothing stored) when the ring is full.
  bool TryPush(const T& value) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_cache_ == Capacity) {
      head_cache_ = head_.load(std::memory_order_acquire);
      if (tail - head_cache_ == Capacity) return false;
    }
    slots_[tail & Mask] = value;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Consumer side: the oldest value without removing it; nullptr when empty.
  const T* Front() {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_cache_) {
      tail_cache_ = tail_.load(std::memory_order_acquire);
      if (head == tail_cache_) return nullptr;
    }
    return &slots_[head & Mask];
  }

  // Consumer side: removes the value Front() returned.
  void PopFront() {
    head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
  }

  bool TryPop(T& value) {
    const T* front = Front();
    if (front == nullptr) return false;
    value = *front;
    PopFront();
    return true;
  }

  // Only while the other side is known to be idle (before it starts, or stopped).
  void ResetWhileIdle() {
    head_.store(0, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
    head_cache_ = 0;
    tail_cache_ = 0;
  }

  // An estimate from either side; exact when the other side is idle.
  std::size_t SizeApprox() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }

 private:
  static constexpr std::size_t Mask = Capacity - 1;
  static constexpr std::size_t CacheLine = 64;

  // The consumer's index and the producer's cached copy of it, then the reverse,
  // each pair on its own cache line so the two threads do not share one.
  alignas(CacheLine) std::atomic<std::size_t> head_{0};
  std::size_t tail_cache_ = 0;
  alignas(CacheLine) std::atomic<std::size_t> tail_{0};
  std::size_t head_cache_ = 0;
  alignas(CacheLine) std::array<T, Capacity> slots_{};
};

}  // namespace quarne
