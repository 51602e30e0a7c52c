/*
 * Passes a rising count through a ring buffer, so that a lost, repeated or reordered element shows
 * as a mismatch. One test compares partial pushes and pops with the room and fill level on a
 * single thread; the other pushes and pops on two threads at once.
 */
#include "host/sound/spsc_ring.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(SpscRing, KeepsOrderAcrossWrapPointsAndStopsAtFullAndEmpty) {
  host::SpscRing<std::uint32_t> ring(5);
  ASSERT_EQ(ring.capacity(), 8u);
  std::uint32_t next_in = 0, next_out = 0;
  // Push and pop sizes that do not divide the capacity reach every wrap point.
  const std::pair<std::size_t, std::size_t> steps[] = {{3, 2}, {5, 1}, {7, 9}, {8, 3},
                                                       {9, 4}, {1, 8}, {6, 5}, {2, 7}};
  for (int round = 0; round < 3; ++round) {
    for (auto [push_count, pop_count] : steps) {
      std::vector<std::uint32_t> in(push_count);
      for (std::size_t i = 0; i < push_count; ++i) in[i] = next_in + static_cast<std::uint32_t>(i);
      // Taken before the push changes it: in the first round {7, 9} finds 5 waiting, so 3 of 7 go
      // in and the pop gets 8 of 9.
      const std::size_t room = ring.capacity() - ring.size();
      std::size_t pushed = ring.push(in.data(), push_count);
      ASSERT_EQ(pushed, std::min(push_count, room));
      next_in += static_cast<std::uint32_t>(pushed);
      std::vector<std::uint32_t> out(pop_count);
      const std::size_t waiting = ring.size();
      std::size_t popped = ring.pop(out.data(), pop_count);
      ASSERT_EQ(popped, std::min(pop_count, waiting));
      for (std::size_t i = 0; i < popped; ++i) ASSERT_EQ(out[i], next_out++);
    }
  }
  // As large as the capacity, so one pop empties the ring whatever the rounds left.
  std::vector<std::uint32_t> rest(8);
  std::size_t popped = ring.pop(rest.data(), rest.size());
  for (std::size_t i = 0; i < popped; ++i) EXPECT_EQ(rest[i], next_out++);
  EXPECT_EQ(next_out, next_in);
  EXPECT_EQ(ring.pop(rest.data(), 1), 0u);
}

TEST(SpscRing, CountingProducerAndVerifyingConsumerOnTwoThreads) {
  host::SpscRing<std::uint64_t> ring(1000);
  constexpr std::uint64_t total = 2'000'000;
  std::thread producer([&] {
    std::uint64_t next = 0;
    std::vector<std::uint64_t> chunk(37);
    while (next < total) {
      std::size_t n = std::min<std::uint64_t>(chunk.size(), total - next);
      for (std::size_t i = 0; i < n; ++i) chunk[i] = next + i;
      // A full ring may take part of the chunk or none; counting only what went in makes the next
      // pass offer the remainder again.
      next += ring.push(chunk.data(), n);
    }
  });
  std::uint64_t expected = 0, wrong = 0;
  std::vector<std::uint64_t> out(53);
  while (expected < total) {
    std::size_t n = ring.pop(out.data(), out.size());
    // The count moves on even at a mismatch, so the loop still ends after `total` values.
    for (std::size_t i = 0; i < n; ++i) wrong += out[i] != expected++;
  }
  producer.join();
  EXPECT_EQ(wrong, 0u);
  EXPECT_EQ(ring.size(), 0u);
}

}  // namespace
