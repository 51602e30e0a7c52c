#pragma once

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace host {

// A single-producer single-consumer ring of trivially copyable items. It
// allocates only when made; push and pop never block, so either side may
// be an audio callback. Each side is called from one thread only.
template <typename T>
class SpscRing {
 public:
  explicit SpscRing(std::size_t min_capacity)
      : capacity_(std::bit_ceil(std::max<std::size_t>(min_capacity, 2))),
        slots_(std::make_unique<T[]>(capacity_)) {}

  std::size_t capacity() const { return capacity_; }
  // Items waiting; exact on the consumer's side, a lower bound of the free
  // space on the producer's.
  std::size_t size() const {
    return static_cast<std::size_t>(tail_.load(std::memory_order_acquire) -
                                    head_.load(std::memory_order_acquire));
  }

  // Producer: appends up to `n` items, as many as fit; returns how many.
  std::size_t push(const T* items, std::size_t n) {
    const std::uint64_t tail = tail_.load(std::memory_order_relaxed);
    const std::uint64_t head = head_.load(std::memory_order_acquire);
    n = std::min<std::size_t>(n, capacity_ - static_cast<std::size_t>(tail - head));
    const std::size_t start = static_cast<std::size_t>(tail) & (capacity_ - 1);
    const std::size_t first = std::min(n, capacity_ - start);
    std::copy_n(items, first, slots_.get() + start);
    if (n > first) std::copy_n(items + first, n - first, slots_.get());
    tail_.store(tail + n, std::memory_order_release);
    return n;
  }

  // Consumer: takes up to `n` items, as many as wait; returns how many.
  std::size_t pop(T* out, std::size_t n) {
    const std::uint64_t head = head_.load(std::memory_order_relaxed);
    const std::uint64_t tail = tail_.load(std::memory_order_acquire);
    n = std::min<std::size_t>(n, static_cast<std::size_t>(tail - head));
    const std::size_t start = static_cast<std::size_t>(head) & (capacity_ - 1);
    const std::size_t first = std::min(n, capacity_ - start);
    std::copy_n(slots_.get() + start, first, out);
    if (n > first) std::copy_n(slots_.get(), n - first, out + first);
    head_.store(head + n, std::memory_order_release);
    return n;
  }

 private:
  const std::size_t capacity_;
  std::unique_ptr<T[]> slots_;
  alignas(64) std::atomic<std::uint64_t> head_{0};  // next item to pop; the consumer's
  alignas(64) std::atomic<std::uint64_t> tail_{0};  // next slot to fill; the producer's
};

}  // namespace host
