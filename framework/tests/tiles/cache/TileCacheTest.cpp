#include "tiles/cache/TileCache.h"

#include "tiles/backing/TileBackingFile.h"

#include "../TilesTestSupport.h"

#include "runtime/persist/PreferenceStore.h"

#include "AllocationProbe.h"
#include "RegisteredSelfTests.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

constexpr std::size_t kTileBytes = TileBackingFile::kTileBytes;

// Writes `value` into every byte of a locked tile and marks it by file and id.
void WriteTile(TileCache& cache, TileBackingFile& file, std::uint32_t id, unsigned char value) {
    void* tile = cache.LockTile(file, id);
    std::memset(tile, value, kTileBytes);
    cache.MarkDirty(file, id);
    cache.UnlockTile(tile);
}

// The tile's first byte when all its bytes are equal, else -1.
int ValueOf(const void* tile) {
    const auto* bytes = static_cast<const unsigned char*>(tile);
    for (std::size_t i = 1; i < kTileBytes; ++i)
        if (bytes[i] != bytes[0]) return -1;
    return bytes[0];
}

// Sets one byte of each of the file's first `count` tiles through the cache, which leaves them
// changed (no longer uniform, so writing them back would reach the file) and unlocked.
void ChangeFirstTiles(TileCache& cache, TileBackingFile& file, std::uint32_t count) {
    for (std::uint32_t id = 0; id < count; ++id) {
        auto* tile = static_cast<unsigned char*>(cache.LockTile(file, id));
        tile[7] = 1;
        cache.MarkDirty(tile);
        cache.UnlockTile(tile);
    }
}

int CachedValue(TileCache& cache, TileBackingFile& file, std::uint32_t id) {
    void* tile = cache.LockTile(file, id);
    const int value = ValueOf(tile);
    cache.UnlockTile(tile);
    return value;
}

TEST(TileCache, RegisteredSelfTestPasses) { ExpectRegisteredSelfTestsPass({"TestTileCache"}); }

TEST(TileCache, EvictsTheTileUnlockedLongestAgo) {
    TileCache cache(3 * kTileBytes);
    TileBackingFile file(0);
    file.NewTiles(6);
    void* t[3];
    for (std::uint32_t i = 0; i < 3; ++i) t[i] = cache.LockTile(file, i);
    for (std::uint32_t i : {1u, 0u, 2u}) cache.UnlockTile(t[i]);
    // A tile locked and unlocked again is the most recent.
    cache.UnlockTile(cache.LockTile(file, 1));
    void* t3 = cache.LockTile(file, 3);
    void* t4 = cache.LockTile(file, 4);
    void* t5 = cache.LockTile(file, 5);
    EXPECT_EQ(t3, t[0]);
    EXPECT_EQ(t4, t[2]);
    EXPECT_EQ(t5, t[1]);
    for (void* tile : {t3, t4, t5}) cache.UnlockTile(tile);
}

// A uniform tile the cache does not hold is read and replaced through its file without a slot;
// a held one (in any state a finder would meet) is left to the usual lock, and a stored tile that
// was evicted becomes uniform in its file, so that a later miss reads the word, not the old pixels.
TEST(TileCache, UniformTilesOutsideTheCacheTakeNoSlot) {
    using Uniform = TileCache::Uniform;
    TileCache cache(2 * kTileBytes);
    TileBackingFile file(0x0101010101010101u);
    file.NewTiles(4);
    std::uint64_t word = 0;
    // A new tile reads as the fill value, and storing that value changes nothing.
    ASSERT_TRUE(cache.PeekUniform(file, 0, word));
    EXPECT_EQ(word, 0x0101010101010101u);
    EXPECT_EQ(cache.StoreUniform(file, 0, 0x0101010101010101u), Uniform::kUnchanged);
    EXPECT_EQ(cache.StoreUniform(file, 0, 0), Uniform::kChanged);
    EXPECT_EQ(cache.StoreUniform(file, 0, 0), Uniform::kUnchanged);
    ASSERT_TRUE(cache.PeekUniform(file, 0, word));
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(cache.UnusedCount(), 2u) << "no slot was taken";
    // Held: locked, or unlocked and still cached.
    auto* held = static_cast<unsigned char*>(cache.LockTile(file, 1));
    EXPECT_FALSE(cache.PeekUniform(file, 1, word));
    EXPECT_EQ(cache.StoreUniform(file, 1, 0), Uniform::kHeld);
    held[9] = 7;
    cache.MarkDirty(held);
    cache.UnlockTile(held);
    EXPECT_EQ(cache.StoreUniform(file, 1, 0), Uniform::kHeld);
    EXPECT_EQ(CachedValue(cache, file, 1), -1) << "a held tile keeps its pixels";
    // Two other tiles evict tile 1, which is stored in the file; it is then made blank there.
    WriteTile(cache, file, 2, 3);
    WriteTile(cache, file, 3, 4);
    EXPECT_FALSE(cache.PeekUniform(file, 1, word)) << "a stored tile is no word";
    EXPECT_EQ(cache.StoreUniform(file, 1, 0), Uniform::kChanged);
    ASSERT_TRUE(cache.PeekUniform(file, 1, word));
    EXPECT_EQ(word, 0u);
    EXPECT_EQ(CachedValue(cache, file, 1), 0);
    EXPECT_EQ(CachedValue(cache, file, 0), 0);
}

// A reader's one call: a uniform tile outside the cache comes back as its word without a slot,
// and every other tile (held though its file would call it uniform, or stored) comes back locked.
TEST(TileCache, LockingUnlessUniformGivesTheWordOrTheLockedTile) {
    TileCache cache(2 * kTileBytes);
    TileBackingFile file(0x0202020202020202u);
    file.NewTiles(4);
    std::uint64_t word = 0;
    EXPECT_EQ(cache.LockTileUnlessUniform(file, 0, word), nullptr);
    EXPECT_EQ(word, 0x0202020202020202u);
    EXPECT_EQ(cache.UnusedCount(), 2u) << "no slot was taken";
    // Held and changed, locked and then unlocked: its pixels, not the file's word.
    auto* held = static_cast<unsigned char*>(cache.LockTile(file, 1));
    held[3] = 9;
    cache.MarkDirty(held);
    for (bool stillLocked : {true, false}) {
        word = 1;
        auto* again = static_cast<unsigned char*>(cache.LockTileUnlessUniform(file, 1, word));
        ASSERT_EQ(again, held) << stillLocked;
        EXPECT_EQ(again[3], 9);
        EXPECT_EQ(word, 1u) << "the word is left alone";
        cache.UnlockTile(again);
        if (stillLocked) cache.UnlockTile(held);
    }
    EXPECT_EQ(cache.VictimCount(), 1u) << "every lock was let go";
    // Evicted to its file, stored: read in as any miss.
    WriteTile(cache, file, 2, 3);
    WriteTile(cache, file, 3, 4);
    auto* stored = static_cast<unsigned char*>(cache.LockTileUnlessUniform(file, 1, word));
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored[3], 9);
    EXPECT_EQ(stored[4], 2);
    cache.UnlockTile(stored);
}

// A run of tiles at one taking of the lock: held ones locked (again), uniform ones outside the
// cache as their word, up to the first tile that would have to be read in.
TEST(TileCache, ARunOfReadyTilesIsLockedAtOnceUpToTheFirstMiss) {
    TileCache cache(3 * kTileBytes);
    TileBackingFile file(0x0303030303030303u);
    file.NewTiles(6);
    // Tiles of pixels, not one word, so that the file stores them when they leave the cache.
    ChangeFirstTiles(cache, file, 6);  // tiles 3, 4 and 5 stay, the others are stored
    void* tiles[5];
    std::uint64_t words[5] = {};
    EXPECT_EQ(cache.LockRunUnlessUniform(file, 0, 5, tiles, words), 0u) << "tile 0 is stored, not cached";
    WriteTile(cache, file, 0, 1);  // tile 3 leaves
    cache.UnlockTiles(tiles, 0);
    EXPECT_EQ(cache.StoreUniform(file, 1, 0x0303030303030303u), TileCache::Uniform::kChanged);
    void* locked = cache.LockTile(file, 2);  // tile 4 leaves
    std::memset(locked, 2, kTileBytes);
    ASSERT_EQ(cache.LockRunUnlessUniform(file, 0, 5, tiles, words), 3u) << "tile 3 is stored, not cached";
    EXPECT_EQ(ValueOf(tiles[0]), 1);
    EXPECT_EQ(tiles[1], nullptr);
    EXPECT_EQ(words[1], 0x0303030303030303u);
    EXPECT_EQ(tiles[2], locked);
    EXPECT_EQ(cache.VictimCount(), 1u) << "only tile 5 is left to evict";
    cache.UnlockTiles(tiles, 3);
    EXPECT_EQ(cache.VictimCount(), 2u) << "tile 2 stays locked by its first holder";
    EXPECT_EQ(cache.LockRunUnlessUniform(file, 3, 3, tiles, words), 0u);
    cache.UnlockTile(locked);
    EXPECT_EQ(cache.VictimCount(), 3u);
    auto* stored = static_cast<unsigned char*>(cache.LockTile(file, 3));
    EXPECT_EQ(stored[7], 1);
    EXPECT_EQ(stored[8], 3);
    cache.UnlockTile(stored);
}

TEST(TileCache, ATileUnlockedAsOneWordFreesItsSlotForTheNextLock) {
    TileCache cache(3 * kTileBytes);
    TileBackingFile file(0);
    file.NewTiles(4);
    // Tile 0, written all 5s and dirty, leaves as the word: its slot is free, first in line.
    auto* first = static_cast<unsigned char*>(cache.LockTile(file, 0));
    std::memset(first, 5, kTileBytes);
    cache.MarkDirty(first);
    cache.UnlockUniform(first, 0x0505050505050505u);
    EXPECT_EQ(cache.UnusedCount(), 3u);
    EXPECT_EQ(cache.VictimCount(), 0u);
    std::uint64_t word = 0;
    ASSERT_TRUE(cache.PeekUniform(file, 0, word));
    EXPECT_EQ(word, 0x0505050505050505u);
    EXPECT_EQ(file.TileCount(), 4u);
    void* next = cache.LockTile(file, 1);
    EXPECT_EQ(next, first) << "the freed slot, whose page is resident, is taken next";
    EXPECT_EQ(ValueOf(next), 0);
    cache.UnlockTile(next);
    EXPECT_EQ(CachedValue(cache, file, 0), 5);

    // Locked twice: the first unlock leaves it locked, the last one frees it.
    void* twice = cache.LockTile(file, 2);
    cache.RetainTile(twice);
    cache.UnlockUniform(twice, 0);
    EXPECT_FALSE(cache.PeekUniform(file, 2, word)) << "still held";
    cache.UnlockUniform(twice, 0);
    ASSERT_TRUE(cache.PeekUniform(file, 2, word));
    EXPECT_EQ(word, 0u);
}

TEST(TileCache, AnExhaustedCacheIsAnErrorNotADeadlock) {
    TileCache cache(2 * kTileBytes);
    TileBackingFile file(0);
    file.NewTiles(3);
    void* a = cache.LockTile(file, 0);
    void* b = cache.LockTile(file, 1);
    EXPECT_THROW(cache.LockTile(file, 2), TileCache::Error);
    EXPECT_EQ(cache.LockTile(file, 0), a);  // hits still work
    cache.UnlockTile(a);
    cache.UnlockTile(a);
    void* c = cache.LockTile(file, 2);
    EXPECT_EQ(c, a);
    cache.UnlockTile(b);
    cache.UnlockTile(c);
    TileCache empty(kTileBytes - 1);
    EXPECT_EQ(empty.SlotCount(), 0u);
    EXPECT_THROW(empty.LockTile(file, 0), TileCache::Error);
}

TEST(TileCache, AFullDiskDuringWriteBackLosesNoTile) {
    TileCache cache(4 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(12);
    // Varied bytes, so that write-backs reach the file.
    const auto write = [&](std::uint32_t id) {
        auto* tile = static_cast<unsigned char*>(cache.LockTile(file, id));
        for (std::size_t i = 0; i < kTileBytes; ++i) tile[i] = static_cast<unsigned char>(id * 31 + i);
        cache.MarkDirty(file, id);
        cache.UnlockTile(tile);
    };
    const auto holds = [&](std::uint32_t id) {
        auto* tile = static_cast<unsigned char*>(cache.LockTile(file, id));
        bool same = true;
        for (std::size_t i = 0; i < kTileBytes; ++i) same = same && tile[i] == static_cast<unsigned char>(id * 31 + i);
        cache.UnlockTile(tile);
        return same;
    };
    for (std::uint32_t id = 0; id < 4; ++id) write(id);
    disk->full = true;
    for (std::uint32_t id = 4; id < 8; ++id) EXPECT_THROW(cache.LockTile(file, id), File::Exception) << id;
    EXPECT_EQ(cache.VictimCount(), 4u);
    // Every dirty tile is still cached, and reads back without the disk.
    for (std::uint32_t id = 0; id < 4; ++id) EXPECT_TRUE(holds(id)) << id;
    disk->full = false;
    for (std::uint32_t id = 4; id < 12; ++id) write(id);
    for (std::uint32_t id = 0; id < 12; ++id) EXPECT_TRUE(holds(id)) << id;
}

TEST(TileCache, NoFileIOUnderTheCachesLock) {
    TileCache cache(3 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(4);
    auto* a = static_cast<unsigned char*>(cache.LockTile(file, 0));
    a[5] = 1;  // not uniform: the write-back reaches the disk
    cache.MarkDirty(a);
    cache.UnlockTile(a);
    void* b = cache.LockTile(file, 1);
    void* c = cache.LockTile(file, 2);
    disk->held = true;
    // The miss evicts tile 0 and writes it back, a write the disk holds until the hits are done:
    // hits that waited for it would only end when the disk gives up holding, a minute later.
    std::thread evictor([&] { cache.UnlockTile(cache.LockTile(file, 3)); });
    while (disk->writesHeld == 0) std::this_thread::yield();
    for (int i = 0; i < 100; ++i) {
        cache.UnlockTile(cache.LockTile(file, 1));
        cache.RetainTile(c);
        cache.UnlockTile(c);
    }
    EXPECT_EQ(disk->writes.load(), 0) << "the hits waited for the write-back";
    disk->held = false;
    evictor.join();
    EXPECT_EQ(disk->writes.load(), 1);
    // The tile written back comes in again from the file.
    cache.UnlockTile(b);
    auto* again = static_cast<unsigned char*>(cache.LockTile(file, 0));
    EXPECT_EQ(again[5], 1);
    cache.UnlockTile(again);
    cache.UnlockTile(c);
}

TEST(TileCache, ATileAskedForWhileItIsWrittenBackArrivesWithItsContent) {
    TileCache cache(3 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(4);
    auto* a = static_cast<unsigned char*>(cache.LockTile(file, 0));
    std::memset(a, 0, kTileBytes);
    a[100] = 42;
    cache.MarkDirty(a);
    cache.UnlockTile(a);
    void* b = cache.LockTile(file, 1);
    void* c = cache.LockTile(file, 2);
    disk->delayMilliseconds = 200;
    std::thread evictor([&] { cache.UnlockTile(cache.LockTile(file, 3)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    cache.UnlockTile(b);  // a slot for tile 0 once it is written back
    auto* back = static_cast<unsigned char*>(cache.LockTile(file, 0));
    EXPECT_EQ(back[100], 42);
    cache.UnlockTile(back);
    evictor.join();
    cache.UnlockTile(c);
}

// Fills a locked tile with bytes that are not all equal (so that its write-back reaches the
// file), derived from `seed`, and marks it.
void WriteVaried(TileCache& cache, TileBackingFile& file, std::uint32_t id, unsigned seed) {
    auto* tile = static_cast<unsigned char*>(cache.LockTile(file, id));
    for (std::size_t i = 0; i < kTileBytes; ++i) tile[i] = static_cast<unsigned char>(seed * 37 + i);
    cache.MarkDirty(file, id);
    cache.UnlockTile(tile);
}

bool HoldsVaried(TileCache& cache, TileBackingFile& file, std::uint32_t id, unsigned seed) {
    auto* tile = static_cast<unsigned char*>(cache.LockTile(file, id));
    bool same = true;
    for (std::size_t i = 0; i < kTileBytes; ++i) same = same && tile[i] == static_cast<unsigned char>(seed * 37 + i);
    cache.UnlockTile(tile);
    return same;
}

// Evicting a dirty tile writes back the dirty tiles of its file next in line with it: they stay
// cached (hits, no reads) and clean (evicting them writes nothing), and the eviction order is
// kept. A clean tile or another file's tile ends the run.
TEST(TileCache, TheDirtyTilesNextInLineAreWrittenBackTogether) {
    TileCache cache(6 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    auto other = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    TileBackingFile otherFile(0, other);
    file.NewTiles(12);
    otherFile.NewTiles(2);
    // Eviction order: 0 1 2 3 (dirty), 4 (clean), 5 (dirty).
    for (std::uint32_t id = 0; id < 4; ++id) WriteVaried(cache, file, id, id);
    cache.UnlockTile(cache.LockTile(file, 4));
    WriteVaried(cache, file, 5, 5);
    ASSERT_EQ(cache.VictimCount(), 6u);
    cache.UnlockTile(cache.LockTile(file, 6));  // evicts 0, writing 0..3
    EXPECT_EQ(disk->writes.load(), 4);
    const int reads = disk->reads.load();
    for (std::uint32_t id = 1; id < 4; ++id) EXPECT_TRUE(HoldsVaried(cache, file, id, id)) << id;
    EXPECT_EQ(disk->reads.load(), reads);
    // 1 2 3 are now the most recent; 4 (clean), 5 (dirty), 6 (clean) come first, in that order.
    cache.UnlockTile(cache.LockTile(file, 7));  // evicts 4: nothing written
    EXPECT_EQ(disk->writes.load(), 4);
    cache.UnlockTile(cache.LockTile(file, 8));  // evicts 5, alone: 6 behind it is clean
    EXPECT_EQ(disk->writes.load(), 5);
    for (std::uint32_t id = 9; id < 12; ++id) cache.UnlockTile(cache.LockTile(file, id));  // 6, 1, 2 go
    EXPECT_EQ(disk->writes.load(), 5);
    EXPECT_TRUE(HoldsVaried(cache, file, 0, 0));
    EXPECT_TRUE(HoldsVaried(cache, file, 5, 5));

    // Another file's dirty tile behind a dirty tile is not written with it.
    TileCache small(2 * kTileBytes);
    auto* a = static_cast<unsigned char*>(small.LockTile(file, 0));
    a[1] ^= 0xFF;
    small.MarkDirty(a);
    small.UnlockTile(a);
    auto* b = static_cast<unsigned char*>(small.LockTile(otherFile, 0));
    b[1] = 3;
    small.MarkDirty(b);
    small.UnlockTile(b);
    small.UnlockTile(small.LockTile(file, 1));
    EXPECT_EQ(other->writes.load(), 0);
}

// A tile written back with the victim, and asked for while that write is in flight, arrives with
// its new pixels once the write is done, and stays cached.
TEST(TileCache, ATileAskedForWhileWrittenBackWithAVictimArrivesWithItsContent) {
    TileCache cache(3 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(4);
    WriteVaried(cache, file, 0, 1);
    WriteVaried(cache, file, 1, 2);
    void* c = cache.LockTile(file, 2);
    disk->delayMilliseconds = 150;
    std::thread evictor([&] { cache.UnlockTile(cache.LockTile(file, 3)); });
    while (disk->writes == 0 && cache.VictimCount() != 0) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Tile 1 is being written with tile 0: it is neither read from the file nor handed out early.
    const int reads = disk->reads.load();
    EXPECT_TRUE(HoldsVaried(cache, file, 1, 2));
    EXPECT_EQ(disk->reads.load(), reads);
    EXPECT_EQ(disk->writes.load(), 2);
    evictor.join();
    disk->delayMilliseconds = 0;
    cache.UnlockTile(c);
    EXPECT_TRUE(HoldsVaried(cache, file, 0, 1));
}

// A batch whose write fails part-way leaves every tile of it cached and dirty, in its place in the
// eviction order; once the disk works they all reach the file.
TEST(TileCache, ABatchFailingPartWayLosesNoTile) {
    TileCache cache(4 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk);
    file.NewTiles(12);
    for (std::uint32_t id = 0; id < 4; ++id) WriteVaried(cache, file, id, id + 1);
    disk->writesLeft = 2;
    EXPECT_THROW(cache.LockTile(file, 4), File::Exception);
    EXPECT_EQ(cache.VictimCount(), 4u);
    disk->writesLeft = -1;
    for (std::uint32_t id = 0; id < 4; ++id) EXPECT_TRUE(HoldsVaried(cache, file, id, id + 1)) << id;
    // Rewritten in the same order (0 1 2 3 evicted first), then pushed out by 4 .. 11.
    const int writes = disk->writes.load();
    for (std::uint32_t id = 4; id < 12; ++id) WriteVaried(cache, file, id, id + 1);
    EXPECT_GE(disk->writes.load(), writes + 4);
    for (std::uint32_t id = 0; id < 12; ++id) EXPECT_TRUE(HoldsVaried(cache, file, id, id + 1)) << id;
}

// Random work through a small cache over two files, in runs and scattered, with tiles locked for
// reading, for changing a few bytes and for overwriting: every tile reads back what an in-memory
// model says, through the cache (most of them back from their files).
TEST(TileCache, RandomWorkMatchesAModel) {
    TileCache cache(24 * kTileBytes);
    constexpr std::uint32_t kTiles = 700;
    std::array<std::unique_ptr<TileBackingFile>, 2> files{std::make_unique<TileBackingFile>(0x1111111111111111u),
                                                          std::make_unique<TileBackingFile>(0x2222222222222222u)};
    std::array<std::vector<std::vector<unsigned char>>, 2> model;
    for (std::size_t f = 0; f < 2; ++f) {
        files[f]->NewTiles(kTiles);
        model[f].assign(kTiles, std::vector<unsigned char>(kTileBytes, static_cast<unsigned char>(0x11 * (f + 1))));
    }
    std::mt19937 random(33);
    std::uint32_t next[2] = {0, 0};
    int wrong = 0;
    for (int op = 0; op < 30000; ++op) {
        const std::size_t f = random() % 5 == 0 ? 1 : 0;
        // Mostly walking forward (runs of consecutive tiles, as a loader writes), sometimes anywhere.
        const std::uint32_t id = random() % 4 == 0 ? random() % kTiles : next[f]++ % kTiles;
        std::vector<unsigned char>& expected = model[f][id];
        switch (random() % 4) {
            case 0: {  // overwrite whole, sometimes uniform
                auto* tile = static_cast<unsigned char*>(cache.LockTileForOverwrite(*files[f], id));
                const auto value = static_cast<unsigned char>(random());
                const bool uniform = random() % 3 == 0;
                for (std::size_t i = 0; i < kTileBytes; ++i) expected[i] = uniform ? value : static_cast<unsigned char>(value + i * 7);
                std::memcpy(tile, expected.data(), kTileBytes);
                cache.MarkDirty(*files[f], id);
                cache.UnlockTile(tile);
                break;
            }
            case 1: {  // change a few bytes
                auto* tile = static_cast<unsigned char*>(cache.LockTile(*files[f], id));
                for (int k = 0; k < 3; ++k) {
                    const std::size_t at = random() % kTileBytes;
                    tile[at] = expected[at] = static_cast<unsigned char>(random());
                }
                cache.MarkDirty(tile);
                cache.UnlockTile(tile);
                break;
            }
            default: {  // read
                void* tile = cache.LockTile(*files[f], id);
                wrong += std::memcmp(tile, expected.data(), kTileBytes) != 0;
                cache.UnlockTile(tile);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    for (std::size_t f = 0; f < 2; ++f)
        for (std::uint32_t id = 0; id < kTiles; ++id) {
            void* tile = cache.LockTile(*files[f], id);
            wrong += std::memcmp(tile, model[f][id].data(), kTileBytes) != 0;
            cache.UnlockTile(tile);
        }
    EXPECT_EQ(wrong, 0);
}

// A tile taken for overwriting is not read from the file on a miss, and what the slot held before
// (another tile's pixels) never shows: until written it reads as the file's fill value. A cached
// tile comes as it is.
TEST(TileCache, ATileTakenForOverwritingReadsNothingAndShowsNoStalePixels) {
    TileCache cache(kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    const std::uint64_t fill = 0x0707070707070707u;
    TileBackingFile file(fill, disk);
    file.NewTiles(2);
    const auto pattern = [](unsigned char* tile, unsigned char seed) {
        for (std::size_t i = 0; i < kTileBytes; ++i) tile[i] = static_cast<unsigned char>(seed + i * 3);
    };
    auto* a = static_cast<unsigned char*>(cache.LockTileForOverwrite(file, 0));
    EXPECT_EQ(ValueOf(a), 7);
    pattern(a, 1);
    cache.MarkDirty(a);
    cache.UnlockTile(a);
    // Tile 0 is written back to free the one slot; tile 1 must not show its pixels.
    auto* b = static_cast<unsigned char*>(cache.LockTileForOverwrite(file, 1));
    EXPECT_EQ(b, a);
    EXPECT_EQ(disk->writes.load(), 1);
    EXPECT_EQ(ValueOf(b), 7);
    pattern(b, 2);
    cache.MarkDirty(b);
    cache.UnlockTile(b);
    // Tile 0 is stored now: taking it for overwriting still reads nothing.
    auto* again = static_cast<unsigned char*>(cache.LockTileForOverwrite(file, 0));
    EXPECT_EQ(disk->reads.load(), 0);
    EXPECT_EQ(ValueOf(again), 7);
    // Released unwritten and unmarked, it is dropped clean: its stored pixels stay in the file.
    cache.UnlockTile(again);
    auto* one = static_cast<unsigned char*>(cache.LockTile(file, 1));
    EXPECT_EQ(one[5], static_cast<unsigned char>(2 + 15));
    cache.UnlockTile(one);
    auto* zero = static_cast<unsigned char*>(cache.LockTile(file, 0));
    EXPECT_EQ(disk->reads.load(), 2);
    EXPECT_EQ(zero[5], static_cast<unsigned char>(1 + 15));
    // A hit is the cached tile, as it is.
    zero[9] = 99;
    EXPECT_EQ(cache.LockTileForOverwrite(file, 0), zero);
    EXPECT_EQ(zero[9], 99);
    cache.UnlockTile(zero);
    cache.UnlockTile(zero);
}

// Locking with the new pixels given: a miss reads nothing and is never filled first, a hit
// (locked elsewhere too) is overwritten, and either is written back as any changed tile.
TEST(TileCache, ATileLockedWithItsPixelsReadsNothing) {
    TileCache cache(kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0x0707070707070707u, disk);
    file.NewTiles(2);
    std::vector<unsigned char> first(kTileBytes), second(kTileBytes);
    for (std::size_t i = 0; i < kTileBytes; ++i) first[i] = static_cast<unsigned char>(i * 5), second[i] = static_cast<unsigned char>(i * 7 + 1);
    void* a = cache.LockTileCopying(file, 0, first.data());
    EXPECT_EQ(std::memcmp(a, first.data(), kTileBytes), 0);
    cache.MarkDirty(a);
    void* again = cache.LockTileCopying(file, 0, second.data());
    EXPECT_EQ(again, a);
    EXPECT_EQ(std::memcmp(a, second.data(), kTileBytes), 0);
    cache.UnlockTile(again);
    cache.UnlockTile(a);
    // Tile 1 takes the one slot: tile 0 goes to the disk, and comes back as last given.
    cache.UnlockTile(cache.LockTileCopying(file, 1, first.data()));
    EXPECT_EQ(disk->reads.load(), 0);
    EXPECT_EQ(disk->writes.load(), 1);
    void* back = cache.LockTile(file, 0);
    EXPECT_EQ(std::memcmp(back, second.data(), kTileBytes), 0);
    cache.UnlockTile(back);
}

TEST(TileCache, HitsUnlocksAndEvictionsAllocateNothing) {
    TileCache cache(2 * kTileBytes);
    TileBackingFile file(0);
    file.NewTiles(8);
    WriteTile(cache, file, 0, 3);
    const std::size_t allocations = AllocationProbe::CountDuring([&] {
        for (std::uint32_t i = 0; i < 8; ++i) {
            void* tile = cache.LockTile(file, i);
            cache.RetainTile(tile);
            cache.UnlockTile(tile);
            cache.MarkDirty(tile);
            cache.UnlockTile(tile);
            cache.UnlockTile(cache.LockTile(file, i));
        }
    });
    EXPECT_EQ(allocations, 0u);
}

TEST(TileCache, ForgettingAFileDropsItsChanges) {
    TileCache cache(4 * kTileBytes);
    auto disk = std::make_shared<FlakyDisk>();
    TileBackingFile file(0, disk), other(0);
    file.NewTiles(3);
    other.NewTiles(1);
    ChangeFirstTiles(cache, file, 3);
    WriteTile(cache, other, 0, 9);
    cache.ForgetFile(file);
    EXPECT_EQ(cache.UnusedCount(), 3u);
    EXPECT_EQ(cache.VictimCount(), 1u);
    EXPECT_EQ(disk->writes.load(), 0);
    EXPECT_EQ(CachedValue(cache, file, 1), 0);
    EXPECT_EQ(CachedValue(cache, other, 0), 9);
}

// The process-wide cache registers itself with the backing files when it is made: a file that
// goes takes its cached tiles out of it, the changed ones unwritten, and their slots come free.
TEST(TileCache, ADyingFileTakesItsTilesOutOfTheProcessWideCache) {
    TileCache& cache = *TileCache::Instance();
    auto disk = std::make_shared<FlakyDisk>();
    const std::uint32_t unused = cache.UnusedCount();
    ASSERT_GE(unused, 3u);
    {
        TileBackingFile file(0, disk);
        file.NewTiles(3);
        ChangeFirstTiles(cache, file, 3);
        EXPECT_EQ(cache.UnusedCount(), unused - 3);
    }
    EXPECT_EQ(cache.UnusedCount(), unused);
    EXPECT_EQ(disk->writes.load(), 0);
}

TEST(TileCache, ThePreferenceSetsTheSize) {
    const auto saved = PreferenceStore::Get();
    PreferenceStore::Install(std::make_shared<PreferenceStore>());
    EXPECT_EQ(TileCache::ConfiguredMegabytes(), 200);
    PreferenceStore::SetInt32(UTF8String("tileCacheMegabytes"), -5);
    EXPECT_EQ(TileCache::ConfiguredMegabytes(), -5);
    PreferenceStore::SetBool(UTF8String("tileCacheMegabytes"), true);  // not an integer: the default
    EXPECT_EQ(TileCache::ConfiguredMegabytes(), 200);
    PreferenceStore::Install(saved);
    const struct {
        std::int32_t configured;
        std::uint32_t megabytes;
    } cases[] = {{200, 200}, {0, 10}, {9, 10}, {10, 10}, {16384, 16384}, {16385, 16384}, {-1, 16384}, {-200, 16384}};
    for (const auto& c : cases) EXPECT_EQ(TileCache::ClampedMegabytes(c.configured), c.megabytes) << c.configured;
    EXPECT_EQ(TileCache::Instance(), TileCache::Instance());
}

// Writers lock, fill and mark tiles of their own through a 64-slot cache while readers read
// tiles nobody writes: every miss, eviction and write-back races with the others. Half the
// writers take their tiles for overwriting (they write every byte). Run under ThreadSanitizer
// in CI.
TEST(TileCacheStress, NoWriteIsLostThroughASixtyFourSlotCache) {
    TileCache cache(64 * kTileBytes);
    TileBackingFile file(0);
    constexpr std::uint32_t kWriters = 4, kReaders = 4, kTilesPerWriter = 48, kReadTiles = 64, kRounds = 40;
    file.NewTiles(kWriters * kTilesPerWriter + kReadTiles);
    const std::uint32_t firstRead = kWriters * kTilesPerWriter;
    for (std::uint32_t i = 0; i < kReadTiles; ++i) WriteTile(cache, file, firstRead + i, static_cast<unsigned char>(i));
    std::vector<std::vector<int>> last(kWriters, std::vector<int>(kTilesPerWriter, 0));
    std::atomic<int> badReads{0};
    std::atomic<bool> writing{true};
    std::vector<std::thread> threads;
    for (std::uint32_t w = 0; w < kWriters; ++w)
        threads.emplace_back([&, w] {
            for (std::uint32_t round = 1; round <= kRounds; ++round)
                for (std::uint32_t t = 0; t < kTilesPerWriter; ++t) {
                    const std::uint32_t id = w * kTilesPerWriter + (t * 7 + round) % kTilesPerWriter;
                    const auto value = static_cast<unsigned char>((round * 13 + id) % 251 + 1);
                    void* tile = w % 2 == 0 ? cache.LockTile(file, id) : cache.LockTileForOverwrite(file, id);
                    // Uniform and varied contents alike: uniform tiles never reach the file.
                    std::memset(tile, value, kTileBytes);
                    if (round % 2 == 0) static_cast<unsigned char*>(tile)[kTileBytes - 1] = value;
                    else static_cast<unsigned char*>(tile)[kTileBytes - 1] = static_cast<unsigned char>(value + 1);
                    cache.MarkDirty(file, id);
                    cache.UnlockTile(tile);
                    last[w][id - w * kTilesPerWriter] = value;
                }
        });
    for (std::uint32_t r = 0; r < kReaders; ++r)
        threads.emplace_back([&, r] {
            std::uint32_t i = r;
            while (writing) {
                const std::uint32_t id = firstRead + (i++ * 5) % kReadTiles;
                void* tile = cache.LockTile(file, id);
                if (ValueOf(tile) != static_cast<int>(id - firstRead)) ++badReads;
                cache.UnlockTile(tile);
            }
        });
    for (std::uint32_t w = 0; w < kWriters; ++w) threads[w].join();
    writing = false;
    for (std::size_t t = kWriters; t < threads.size(); ++t) threads[t].join();
    EXPECT_EQ(badReads.load(), 0);
    int lost = 0;
    for (std::uint32_t w = 0; w < kWriters; ++w)
        for (std::uint32_t t = 0; t < kTilesPerWriter; ++t) {
            auto* tile = static_cast<unsigned char*>(cache.LockTile(file, w * kTilesPerWriter + t));
            const int value = last[w][t];
            const bool even = tile[kTileBytes - 1] == value;
            if (tile[0] != value || tile[kTileBytes / 2] != value || !(even || tile[kTileBytes - 1] == ((value + 1) & 0xFF))) ++lost;
            cache.UnlockTile(tile);
        }
    EXPECT_EQ(lost, 0);
}

}  // namespace
