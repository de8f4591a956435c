// The per-thread caches of small blocks: a block given back serves the next take of the thread
// that gave it, each thread keeps no more than its share, and blocks handed from thread to
// thread have one holder at a time.

#include "AllocationProbe.h"

#include "runtime/memory/BlockCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

// Runs `body` on a thread of its own, whose caches start empty.
void OnNewThread(const std::function<void()>& body) { std::thread(body).join(); }

template <std::size_t kSize>
void CheckShare() {
    static constexpr std::size_t kKept = kCachedBytes / kSize, kBeyond = 16;
    OnNewThread([] {
        std::vector<void*> blocks(kKept + kBeyond);
        for (void*& block : blocks) block = BlockCache<kSize>::Take();
        for (void* block : blocks) BlockCache<kSize>::Give(block);
        // The kept blocks come back; only those beyond the share are made again.
        const std::size_t made = AllocationProbe::CountDuring([&] {
            for (void*& block : blocks) block = BlockCache<kSize>::Take();
        });
        EXPECT_EQ(made, kBeyond) << kSize << "-byte blocks";
        for (void* block : blocks) BlockCache<kSize>::Give(block);
    });
}

TEST(BlockCache, GivenBlocksServeTheThreadsNextTakesUpToItsShare) {
    CheckShare<16>();
    CheckShare<64>();
    CheckShare<4096>();
}

TEST(BlockCache, ABlockGivenOnAnotherThreadServesThatThread) {
    void* block = nullptr;
    OnNewThread([&] { block = BlockCache<32>::Take(); });
    OnNewThread([&] {
        BlockCache<32>::Give(block);
        void* again = nullptr;
        EXPECT_EQ(AllocationProbe::CountDuring([&] { again = BlockCache<32>::Take(); }), 0u);
        EXPECT_EQ(again, block);
        BlockCache<32>::Give(again);
    });
}

// Threads take blocks, stamp them, and hand some to one another through a shared heap of blocks
// that any of them gives back. A block held by two at once shows as a stamp overwritten (or,
// under ThreadSanitizer, a race), and as a block taken while the record says it is held.
TEST(BlockCache, EveryBlockHasOneHolderWhileThreadsHandThemAround) {
    constexpr std::size_t kSize = 48;
    using Cache = BlockCache<kSize>;
    struct Stamp {
        std::uint64_t thread, serial;
    };
    std::mutex lock;
    std::set<void*> held;
    std::vector<std::pair<void*, Stamp>> handed;
    int problems = 0;
    const auto stamp = [](void* block, Stamp s) {
        for (std::size_t at = 0; at + sizeof s <= kSize; at += sizeof s)
            std::memcpy(static_cast<char*>(block) + at, &s, sizeof s);
    };
    const auto intact = [](const void* block, Stamp s) {
        for (std::size_t at = 0; at + sizeof s <= kSize; at += sizeof s) {
            if (std::memcmp(static_cast<const char*>(block) + at, &s, sizeof s) != 0) return false;
        }
        return true;
    };
    // With the lock held: checks the block's stamp and gives it back on the calling thread.
    const auto giveBack = [&](const std::pair<void*, Stamp>& block) {
        if (!intact(block.first, block.second)) ++problems;
        held.erase(block.first);
        Cache::Give(block.first);
    };
    {
        std::vector<std::jthread> threads;
        for (std::uint64_t t = 0; t < 8; ++t) {
            threads.emplace_back([&, t] {
                std::uint64_t serial = 0, seed = t + 1;
                std::vector<std::pair<void*, Stamp>> taken;
                for (int round = 0; round < 2000; ++round) {
                    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
                    taken.clear();
                    for (std::size_t i = 0, n = 1 + (seed >> 60); i < n; ++i) {
                        void* block = Cache::Take();
                        {
                            std::lock_guard guard(lock);
                            if (!held.insert(block).second) ++problems;
                        }
                        const Stamp s{t, ++serial};
                        stamp(block, s);
                        taken.emplace_back(block, s);
                    }
                    // What the others left goes back to this thread's cache; of its own blocks,
                    // every other one is left for them.
                    std::lock_guard guard(lock);
                    for (const auto& block : handed) giveBack(block);
                    handed.clear();
                    for (std::size_t i = 0; i < taken.size(); ++i) {
                        if (i % 2 != 0) handed.push_back(taken[i]);
                        else giveBack(taken[i]);
                    }
                }
            });
        }
    }
    for (const auto& block : handed) giveBack(block);
    EXPECT_EQ(problems, 0);
    EXPECT_TRUE(held.empty());
}

}  // namespace
