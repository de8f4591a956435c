// The registered self-test of the tile cache: a cache of two slots over four tiles, through
// misses, hits, a dirty eviction, marking by file and id, and forgetting the file.

#include "tiles/cache/TileCache.h"

#include "tiles/backing/TileBackingFile.h"

#include "runtime/selftest/UnitTests.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kTileBytes = TileBackingFile::kTileBytes;

bool FilledWith(const void* tile, unsigned char value) {
    const auto* bytes = static_cast<const unsigned char*>(tile);
    for (std::size_t i = 0; i < kTileBytes; ++i)
        if (bytes[i] != value) return false;
    return true;
}

// The steps share one cache and one file, and each starts from the counts the step before left, so
// they can't be reordered. A locked slot shows up in neither count: UnusedCount() + VictimCount()
// is 2 minus the locked slots.
void TestTileCache() {
    // 8192 / 4096 gives two slots, so a third tile has to evict one.
    TileCache cache(8192);
    TileBackingFile backingFile(0x7474747474747474u);  // 't' in every byte
    for (int i = 0; i < 4; ++i) backingFile.NewTile();
    UNIT_TEST_CHECK(cache.UnusedCount() == 2);
    UNIT_TEST_CHECK(cache.VictimCount() == 0);

    auto* q0 = static_cast<unsigned char*>(cache.LockTile(backingFile, 0));
    UNIT_TEST_CHECK(reinterpret_cast<std::uintptr_t>(q0) % TileCache::kPageAlignment == 0);
    UNIT_TEST_CHECK(FilledWith(q0, 't'));
    UNIT_TEST_CHECK(cache.UnusedCount() == 1 && cache.VictimCount() == 0);

    auto* q1 = static_cast<unsigned char*>(cache.LockTile(backingFile, 1));
    UNIT_TEST_CHECK(q1 != q0);
    UNIT_TEST_CHECK(FilledWith(q1, 't'));
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 0);

    std::memset(q1, 'a', kTileBytes);
    cache.MarkDirty(q1);
    // Tile 1 now holds two locks, so the first unlock below must leave it off the victim list and
    // only the second puts it there.
    cache.RetainTile(q1);
    cache.UnlockTile(q1);
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 0);
    cache.UnlockTile(q1);
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 1);

    // The dirty victim is written back and its slot reused.
    auto* q2 = static_cast<unsigned char*>(cache.LockTile(backingFile, 2));
    // q0 is still locked, so tile 1's slot is the only one that can be reused and the address must
    // repeat.
    UNIT_TEST_CHECK(q2 == q1);
    UNIT_TEST_CHECK(FilledWith(q2, 't'));
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 0);
    alignas(8) unsigned char tile[kTileBytes];
    // This reads the file directly, past the cache, so the 'a' bytes can only have come from the
    // write-back.
    backingFile.ReadTile(1, tile);
    UNIT_TEST_CHECK(FilledWith(tile, 'a'));

    std::memset(q2, 'b', kTileBytes);
    cache.MarkDirty(backingFile, 2);
    auto* q2again = static_cast<unsigned char*>(cache.LockTile(backingFile, 2));
    UNIT_TEST_CHECK(q2again == q2);
    cache.UnlockTile(q2);
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 0);
    cache.UnlockTile(q2);
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 1);

    q1 = static_cast<unsigned char*>(cache.LockTile(backingFile, 1));
    UNIT_TEST_CHECK(FilledWith(q1, 'a'));
    // Tile 2 was marked by file and id alone; 'b' in the file shows that this mark, too, led to a
    // write-back on eviction.
    backingFile.ReadTile(2, tile);
    UNIT_TEST_CHECK(FilledWith(tile, 'b'));

    cache.UnlockTile(q1);
    cache.UnlockTile(q0);
    UNIT_TEST_CHECK(cache.UnusedCount() == 0 && cache.VictimCount() == 2);
    cache.ForgetFile(backingFile);
    UNIT_TEST_CHECK(cache.UnusedCount() == 2 && cache.VictimCount() == 0);
}

const UnitTests::Register registerTestTileCache("TestTileCache", TestTileCache);

}  // namespace
