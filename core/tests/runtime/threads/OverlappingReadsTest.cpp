// Reads that overlap another thread's writes by design are not reported by the race detector of
// a thread-sanitized build, however long ago the reader's stack went. (Elsewhere the scope does
// nothing, and the test only shows that it costs the reader nothing.)

#include "runtime/threads/OverlappingReads.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <numeric>
#include <thread>

namespace {

TEST(ThreadsOverlappingReads, AWriteAfterTheReadsWithoutAnyOrderBetweenThemIsNotReported) {
    std::array<std::uint32_t, 1024> shared{};
    std::iota(shared.begin(), shared.end(), 0u);
    // Nothing orders the write after the reads: the flag is relaxed, as a producer that marks its
    // change later orders nothing with the reader either.
    std::atomic<bool> read{false};
    std::uint64_t sum = 0;
    std::thread reader([&] {
        {
            const OverlappingReads designed;
            for (const std::uint32_t value : shared) sum += value;
        }
        read.store(true, std::memory_order_relaxed);
    });
    while (!read.load(std::memory_order_relaxed)) std::this_thread::yield();
    shared.fill(7);
    reader.join();
    EXPECT_EQ(sum, std::uint64_t{1023} * 1024 / 2);
}

}  // namespace
