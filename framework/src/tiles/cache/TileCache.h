#pragma once
// TileCache: the one place in the process where tile contents live in memory. One page-aligned
// buffer cut into slots of 4096 bytes holds one tile each. Locking a tile returns its slot's
// address (reading it from its backing file on a miss); the address and its content stay put
// until the matching unlock. Unlocked tiles stay cached and are evicted least recently unlocked
// first; a changed (dirty) tile is written back to its backing file before its slot is reused,
// together with the dirty tiles of the same file next in line for eviction (one write for a run
// of them; they stay cached, clean, in their places in the eviction order).
// The cache holds at most SlotCount() tiles, whatever images they belong to.
//
// Concurrency: one lock (a PaddedLock) guards the lists, the index and every slot's bookkeeping, and no file
// I/O ever happens under it. A miss reserves its slot, lets go of the lock while the tile is
// read (or while a dirty victim is written back), and publishes the slot afterwards; another
// thread that asks for one of those tiles meanwhile waits for it, all others carry on. Nothing in
// the cache takes a backing file's lock while holding its own. Pixels of a locked tile are read
// and written by its holders without any lock; the cache does not order two writers of a tile.
//
// Hits, unlocks and evictions allocate nothing: slot records, the index and the buffer are
// allocated once.
//
// A tile that its backing file keeps as one repeated word (blank, or a single colour) can be
// read and replaced without a slot while the cache does not hold it (PeekUniform, StoreUniform):
// a layer that is mostly clear then takes slots only for the tiles it draws on. Those two take
// the file's lock inside the cache's, which is safe because a backing file never calls the
// cache while it holds its own lock; they do no file I/O.

#include "runtime/threads/PaddedLock.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

class TileBackingFile;

class TileCache {
public:
    static constexpr std::size_t kPageAlignment = 4096;
    static constexpr std::size_t kSlotBytes = 4096;
    // Limits of the process-wide cache, in MiB, and the preference's default.
    static constexpr std::uint32_t kMinMegabytes = 10;
    static constexpr std::uint32_t kMaxMegabytes = 16384;
    static constexpr std::int32_t kDefaultMegabytes = 200;

    // "TileCache::Error: every slot of the tile cache is locked": a miss found no slot that
    // could be freed (more tiles locked at once than the cache holds).
    class Error : public std::exception {
    public:
        const char* what() const noexcept override;
    };

    // The process-wide cache, created on the first call with clamp(ConfiguredMegabytes(), 10,
    // 16384) MiB, both comparisons unsigned (a negative preference counts as too large). Making
    // it registers its ForgetFile as the backing files' forget-callback.
    static TileCache* Instance();
    // The integer preference "tileCacheMegabytes" (default 200), unclamped; read anew each call.
    static std::int32_t ConfiguredMegabytes();
    // The size the process-wide cache takes for a configured size: within 10 .. 16384, compared
    // unsigned.
    static std::uint32_t ClampedMegabytes(std::int32_t configured) noexcept;

    // A cache of bytes / 4096 slots (at least one). std::bad_alloc when the buffer or the
    // records cannot be allocated.
    explicit TileCache(std::uint64_t bytes);
    ~TileCache();
    TileCache(const TileCache&) = delete;
    TileCache& operator=(const TileCache&) = delete;

    // The tile's 4096 bytes, locked once more. File::Exception when the read of a miss, or the
    // write-back of the dirty victim whose slot it takes, fails (the victim, and the victims
    // written with it, stay cached and dirty); Error when every slot is locked.
    void* LockTile(TileBackingFile& file, std::uint32_t logical_tid);
    // The same for a caller that writes all 4096 bytes of the tile before unlocking it and marks
    // it dirty: a miss does not read the tile from its file (its bytes are the file's fill value
    // until the caller writes them, never another tile's), so that only a dirty victim's
    // write-back can touch the file. A cached tile is returned as LockTile returns it.
    void* LockTileForOverwrite(TileBackingFile& file, std::uint32_t logical_tid);
    // What StoreUniform did: nothing, because the cache holds the tile (in any state; lock it and
    // write it as usual); or the tile now reads as the word, having read the same before or not.
    enum class Uniform : std::uint8_t { kHeld, kUnchanged, kChanged };
    // Makes a tile the cache does not hold read as `word` repeated (TileBackingFile::SetUniform),
    // taking no slot; the caller marks the tile changed when it changed.
    Uniform StoreUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t word);
    // True, with the word, when the cache does not hold the tile and its file keeps it as one
    // repeated word: the tile's 4096 bytes are that word, read without a slot.
    bool PeekUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t& word);
    // LockTile, except that a tile the cache does not hold and its file keeps as one repeated word
    // is not brought in: null then, with the word. One taking of the cache's lock where PeekUniform
    // and LockTile took two.
    void* LockTileUnlessUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t& word);
    // LockTileUnlessUniform of tiles first_tid, first_tid + 1, ... at one taking of the lock, up to
    // `count` of them: tiles[i] locked, or null with words[i]. It stops before the first tile that
    // would have to be read in or that is being read or written back, and returns how many it
    // did (0: take that tile alone). The caller lets go of them with UnlockTiles.
    std::uint32_t LockRunUnlessUniform(TileBackingFile& file, std::uint32_t first_tid, std::uint32_t count, void** tiles,
                                       std::uint64_t* words);
    // LockTileForOverwrite with the tile's new 4096 bytes given: they are copied into the tile (a
    // miss's slot gets them in place of the fill value, outside the lock, as a read would
    // arrive). The caller marks it dirty and unlocks it as after any write.
    void* LockTileCopying(TileBackingFile& file, std::uint32_t logical_tid, const void* pixels);
    // One more lock on a locked tile's address.
    void RetainTile(void* tile);
    // One lock less; at none the tile becomes the most recent eviction candidate.
    void UnlockTile(void* tile);
    // UnlockTile of each tile that is not null, in order, at one taking of the lock.
    void UnlockTiles(void* const* tiles, std::uint32_t count);
    // UnlockTile of a tile whose 4096 bytes are `word` repeated, which no holder changes any more:
    // at its last unlock its file keeps it as that word (TileBackingFile::SetUniform) and its slot
    // is free, the first to be taken, instead of joining the eviction order. A tile that stays
    // locked by others is unlocked as UnlockTile does.
    void UnlockUniform(void* tile, std::uint64_t word);
    // Marks a locked tile changed, by its address or by its file and id (nothing when the tile
    // is not cached), so that it is written back before its slot is reused.
    void MarkDirty(void* tile);
    void MarkDirty(TileBackingFile& file, std::uint32_t logical_tid);
    // Drops every cached tile of the file without writing anything back; waits for reads and
    // write-backs of the file's tiles in progress. Called when the file goes; none of its tiles
    // may be locked then.
    void ForgetFile(TileBackingFile& file);

    std::uint32_t SlotCount() const noexcept { return fSlotCount; }
    // Slots that hold no tile, and unlocked tiles waiting for eviction.
    std::uint32_t UnusedCount();
    std::uint32_t VictimCount();

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    enum class SlotState : std::uint8_t {
        kUnused,    // on the unused list, holds nothing
        kReserved,  // taken by a miss, on no list, not indexed yet
        kLoading,   // indexed, its tile being read in without the lock; finders wait
        kLocked,    // indexed, lock count >= 1, on no list
        kVictim,    // indexed, lock count 0, on the victim list
        kWriting,   // indexed, being written back without the lock; finders wait
    };

    struct Slot {
        TileBackingFile* fFile = nullptr;
        std::uint32_t fTile = 0;
        std::uint32_t fLockCount = 0;
        SlotState fState = SlotState::kUnused;
        bool fDirty = false;
        bool fOrphan = false;  // forgotten while locked: goes to the unused list at its last unlock
        std::uint32_t fPrev = kNone;  // list links
        std::uint32_t fNext = kNone;
        std::uint32_t fBucketNext = kNone;  // index chain
    };

    struct List {
        std::uint32_t fFront = kNone;
        std::uint32_t fBack = kNone;
        std::uint32_t fCount = 0;
    };

    void PushFront(List& list, std::uint32_t slot) noexcept;
    void PushBack(List& list, std::uint32_t slot) noexcept;
    void Remove(List& list, std::uint32_t slot) noexcept;
    std::uint32_t PopBack(List& list) noexcept;

    std::uint32_t Bucket(const TileBackingFile* file, std::uint32_t logical_tid) const noexcept;
    std::uint32_t Find(const TileBackingFile* file, std::uint32_t logical_tid) const noexcept;
    void Index(std::uint32_t slot) noexcept;
    void Unindex(std::uint32_t slot) noexcept;

    // A slot for a miss, reserved for the caller: unused first, then the least recently
    // unlocked tile (written back first when dirty, without the lock, with the dirty victims of
    // its file behind it in the victim list, up to a batch). `released` is set when
    // the lock was let go meanwhile, so that the caller must look its tile up again.
    std::uint32_t TakeSlot(std::unique_lock<PaddedLock>& lock, bool& released);
    // Waits, under the lock, until a loading or writing slot settles or a slot comes back; and
    // tells such waiters, under the lock, only when there are any (most misses settle with no
    // one waiting for them).
    void WaitUntilSettled(std::unique_lock<PaddedLock>& lock);
    void Settled() noexcept;
    // A reserved slot that is not needed after all, back at the end of the unused list.
    void GiveBack(std::uint32_t slot) noexcept;
    std::uint32_t SlotOf(const void* tile) const noexcept;
    // One lock more on slot s, which holds a tile that is locked or waits for eviction, under the
    // lock (a hit).
    void LockHeld(std::uint32_t s) noexcept;
    // One lock less on slot s, under the lock (UnlockTile).
    void Unlock(std::uint32_t s) noexcept;
    unsigned char* Address(std::uint32_t slot) const noexcept { return fBase + std::size_t{slot} * kSlotBytes; }
    void Forget(std::uint32_t slot) noexcept;
    // With `uniform`, a tile that is not held and that its file keeps as one word gives null and
    // the word there.
    void* Lock(TileBackingFile& file, std::uint32_t logical_tid, bool overwrite, const void* content = nullptr,
               std::uint64_t* uniform = nullptr);

    const std::uint32_t fSlotCount;
    std::vector<Slot> fSlots;
    std::vector<std::uint32_t> fBuckets;
    std::uint32_t fBucketMask;
    const std::uint64_t fRegionBytes;  // the slots' mapping, whole huge pages
    unsigned char* const fBase;
    List fUnusedList;
    List fVictimList;
    // Slots that will come back to a list without anyone's unlock: being written back, or
    // reserved by a miss that may give them up.
    std::uint32_t fInTransit = 0;

    // Every hit and unlock of every thread takes this lock for a few list and index steps: a lock
    // that spins a little before sleeping hands it on without the kernel, where a plain mutex
    // put each contended thread to sleep and woke it again.
    PaddedLock fMutex;
    std::condition_variable_any fSlotSettled;  // a loading or writing slot settled
    std::uint32_t fSettleWaiters = 0;          // threads in WaitUntilSettled
    [[maybe_unused]] char fPadding[kCacheLineSize];
};
