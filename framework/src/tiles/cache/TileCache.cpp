#include "tiles/cache/TileCache.h"

#include "tiles/backing/TileBackingFile.h"

#include "runtime/errors/Assertion.h"
#include "runtime/memory/HugePages.h"
#include "runtime/persist/PreferenceStore.h"
#include "runtime/threads/RunOnce.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

const char* TileCache::Error::what() const noexcept {
    return "TileCache::Error: every slot of the tile cache is locked";
}

// ---- the process-wide cache -------------------------------------------------------------------

std::int32_t TileCache::ConfiguredMegabytes() {
    return PreferenceStore::GetInt32(UTF8String("tileCacheMegabytes"), kDefaultMegabytes);
}

TileCache* TileCache::Instance() {
    // Never destroyed: backing files that die during the program's exit still find it.
    static TileCache* instance = nullptr;
    static OnceFlag once;
    RunOnce(once, [] {
        instance = new TileCache(std::uint64_t{ClampedMegabytes(ConfiguredMegabytes())} * 1048576u);
        TileBackingFile::RegisterForgetCallback([](TileBackingFile& file) { instance->ForgetFile(file); });
    });
    return instance;
}

std::uint32_t TileCache::ClampedMegabytes(std::int32_t configured) noexcept {
    const auto megabytes = static_cast<std::uint32_t>(configured);
    return megabytes < kMinMegabytes ? kMinMegabytes : megabytes > kMaxMegabytes ? kMaxMegabytes : megabytes;
}

// ---- construction -----------------------------------------------------------------------------

namespace {

std::uint32_t SlotsFor(std::uint64_t bytes) {
    const std::uint64_t slots = bytes / TileCache::kSlotBytes;
    // One more slot pays for the alignment, and the slot numbers are 32-bit.
    if (slots >= 0xFFFFFFFFu) throw std::bad_alloc();
    return static_cast<std::uint32_t>(slots);
}

}  // namespace

TileCache::TileCache(std::uint64_t bytes)
    : fSlotCount(SlotsFor(bytes)),
      fSlots(fSlotCount),
      fBuckets(std::bit_ceil(std::uint64_t{fSlotCount} > 0 ? std::uint64_t{fSlotCount} : 1), kNone),
      fBucketMask(static_cast<std::uint32_t>(fBuckets.size() - 1)),
      // Pages are touched only when slots are first used, and a whole cache is touched by a
      // large map: in huge pages that first touch costs a fraction of what 4 KiB pages cost.
      fRegionBytes(std::max(HugePageMultiple(std::uint64_t{fSlotCount} * kSlotBytes), kHugePageBytes)),
      fBase(static_cast<unsigned char*>(MapHugePageRegion(fRegionBytes))) {
    if (fBase == nullptr) throw std::bad_alloc();
    // Slot 0 ends at the back, so that it is the first taken.
    for (std::uint32_t s = 0; s < fSlotCount; ++s) PushFront(fUnusedList, s);
}

TileCache::~TileCache() { UnmapHugePageRegion(fBase, fRegionBytes); }

// ---- lists and index --------------------------------------------------------------------------

void TileCache::PushFront(List& list, std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    slot.fPrev = kNone;
    slot.fNext = list.fFront;
    if (list.fFront != kNone) fSlots[list.fFront].fPrev = s; else list.fBack = s;
    list.fFront = s;
    ++list.fCount;
}

void TileCache::PushBack(List& list, std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    slot.fNext = kNone;
    slot.fPrev = list.fBack;
    if (list.fBack != kNone) fSlots[list.fBack].fNext = s; else list.fFront = s;
    list.fBack = s;
    ++list.fCount;
}

void TileCache::Remove(List& list, std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    if (slot.fPrev != kNone) fSlots[slot.fPrev].fNext = slot.fNext; else list.fFront = slot.fNext;
    if (slot.fNext != kNone) fSlots[slot.fNext].fPrev = slot.fPrev; else list.fBack = slot.fPrev;
    slot.fPrev = slot.fNext = kNone;
    --list.fCount;
}

std::uint32_t TileCache::PopBack(List& list) noexcept {
    const std::uint32_t s = list.fBack;
    Remove(list, s);
    return s;
}

std::uint32_t TileCache::Bucket(const TileBackingFile* file, std::uint32_t logical_tid) const noexcept {
    // The file's identity mixed, plus the id: the consecutive tiles of an image fall into
    // consecutive buckets, so that walking an image walks the index in order.
    std::uint64_t h = reinterpret_cast<std::uintptr_t>(file);
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93u;
    h ^= h >> 32;
    return static_cast<std::uint32_t>(h + logical_tid) & fBucketMask;
}

std::uint32_t TileCache::Find(const TileBackingFile* file, std::uint32_t logical_tid) const noexcept {
    for (std::uint32_t s = fBuckets[Bucket(file, logical_tid)]; s != kNone; s = fSlots[s].fBucketNext)
        if (fSlots[s].fFile == file && fSlots[s].fTile == logical_tid) return s;
    return kNone;
}

void TileCache::Index(std::uint32_t s) noexcept {
    std::uint32_t& head = fBuckets[Bucket(fSlots[s].fFile, fSlots[s].fTile)];
    fSlots[s].fBucketNext = head;
    head = s;
}

void TileCache::Unindex(std::uint32_t s) noexcept {
    std::uint32_t* link = &fBuckets[Bucket(fSlots[s].fFile, fSlots[s].fTile)];
    while (*link != s) link = &fSlots[*link].fBucketNext;
    *link = fSlots[s].fBucketNext;
    fSlots[s].fBucketNext = kNone;
}

std::uint32_t TileCache::SlotOf(const void* tile) const noexcept {
    return static_cast<std::uint32_t>((static_cast<const unsigned char*>(tile) - fBase) / kSlotBytes);
}

// ---- operations -------------------------------------------------------------------------------

std::uint32_t TileCache::TakeSlot(std::unique_lock<PaddedLock>& lock, bool& released) {
    for (;;) {
        if (fUnusedList.fCount > 0) {
            const std::uint32_t s = PopBack(fUnusedList);
            fSlots[s].fState = SlotState::kReserved;
            ++fInTransit;
            return s;
        }
        if (fVictimList.fCount > 0) {
            const std::uint32_t s = PopBack(fVictimList);
            Slot& slot = fSlots[s];
            if (!slot.fDirty) {
                Unindex(s);
                slot.fFile = nullptr;
                slot.fState = SlotState::kReserved;
                ++fInTransit;
                return s;
            }
            // Written back without the lock; whoever asks for one of these tiles meanwhile
            // waits. The dirty victims of the same file next in line go out with this one, so
            // that a run of tiles costs one write instead of one each; they stay cached, clean.
            TileBackingFile* file = slot.fFile;
            std::uint32_t batch[TileBackingFile::kMaxWriteBatch];
            std::size_t count = 0;
            batch[count++] = s;
            while (count < TileBackingFile::kMaxWriteBatch && fVictimList.fCount > 0) {
                const std::uint32_t next = fVictimList.fBack;
                if (!fSlots[next].fDirty || fSlots[next].fFile != file) break;
                batch[count++] = PopBack(fVictimList);
            }
            std::uint32_t tids[TileBackingFile::kMaxWriteBatch];
            const void* tiles[TileBackingFile::kMaxWriteBatch];
            for (std::size_t i = 0; i < count; ++i) {
                fSlots[batch[i]].fState = SlotState::kWriting;
                tids[i] = fSlots[batch[i]].fTile;
                tiles[i] = Address(batch[i]);
            }
            fInTransit += static_cast<std::uint32_t>(count);
            released = true;
            lock.unlock();
            try {
                file->WriteTiles(tids, tiles, count);
            } catch (...) {
                lock.lock();
                // Back where they were, oldest last, all still dirty: none is known to be stored.
                for (std::size_t i = count; i-- > 0;) {
                    fSlots[batch[i]].fState = SlotState::kVictim;
                    PushBack(fVictimList, batch[i]);
                }
                fInTransit -= static_cast<std::uint32_t>(count);
                Settled();
                throw;
            }
            lock.lock();
            for (std::size_t i = count; i-- > 1;) {
                Slot& written = fSlots[batch[i]];
                written.fDirty = false;
                written.fState = SlotState::kVictim;
                PushBack(fVictimList, batch[i]);
            }
            fInTransit -= static_cast<std::uint32_t>(count - 1);
            slot.fDirty = false;
            Unindex(s);
            slot.fFile = nullptr;
            slot.fState = SlotState::kReserved;
            Settled();
            return s;
        }
        // Only slots on their way back to a list can still free one; without them every slot
        // is locked, and waiting would wait for the caller's own locks.
        if (fInTransit == 0) throw Error();
        released = true;
        WaitUntilSettled(lock);
    }
}

void TileCache::WaitUntilSettled(std::unique_lock<PaddedLock>& lock) {
    ++fSettleWaiters;
    fSlotSettled.wait(lock);
    --fSettleWaiters;
}

void TileCache::Settled() noexcept {
    if (fSettleWaiters != 0) fSlotSettled.notify_all();
}

void TileCache::GiveBack(std::uint32_t s) noexcept {
    fSlots[s].fState = SlotState::kUnused;
    PushBack(fUnusedList, s);
    --fInTransit;
    Settled();
}

void* TileCache::LockTile(TileBackingFile& file, std::uint32_t logical_tid) { return Lock(file, logical_tid, false); }

void TileCache::LockHeld(std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    if (slot.fState == SlotState::kVictim) Remove(fVictimList, s);
    slot.fState = SlotState::kLocked;
    ++slot.fLockCount;
}

void* TileCache::LockTileUnlessUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t& word) {
    return Lock(file, logical_tid, false, nullptr, &word);
}

std::uint32_t TileCache::LockRunUnlessUniform(TileBackingFile& file, std::uint32_t first_tid, std::uint32_t count,
                                              void** tiles, std::uint64_t* words) {
    std::lock_guard lock(fMutex);
    std::uint32_t done = 0;
    for (; done < count; ++done) {
        const std::uint32_t tid = first_tid + done;
        const std::uint32_t s = Find(&file, tid);
        if (s == kNone) {
            // The file's lock inside the cache's, as PeekUniform takes it.
            if (!file.UniformWord(tid, words[done])) break;
            tiles[done] = nullptr;
            continue;
        }
        const SlotState state = fSlots[s].fState;
        if (state == SlotState::kLoading || state == SlotState::kWriting) break;
        LockHeld(s);
        tiles[done] = Address(s);
    }
    return done;
}

void* TileCache::LockTileForOverwrite(TileBackingFile& file, std::uint32_t logical_tid) {
    return Lock(file, logical_tid, true);
}

void* TileCache::LockTileCopying(TileBackingFile& file, std::uint32_t logical_tid, const void* pixels) {
    return Lock(file, logical_tid, true, pixels);
}

void* TileCache::Lock(TileBackingFile& file, std::uint32_t logical_tid, bool overwrite, const void* content,
                      std::uint64_t* uniform) {
    std::unique_lock lock(fMutex);
    std::uint32_t reserved = kNone;
    for (;;) {
        const std::uint32_t s = Find(&file, logical_tid);
        if (s != kNone) {
            const Slot& slot = fSlots[s];
            if (slot.fState == SlotState::kLoading || slot.fState == SlotState::kWriting) {
                WaitUntilSettled(lock);
                continue;
            }
            // Another thread brought the tile in while this one freed a slot: the slot goes
            // back where it is taken next.
            if (reserved != kNone) GiveBack(reserved);
            LockHeld(s);
            if (content != nullptr) {
                // The holder's own write, as any holder writes: outside the lock.
                lock.unlock();
                std::memcpy(Address(s), content, kSlotBytes);
            }
            return Address(s);
        }
        if (reserved != kNone) break;
        // The file's lock inside the cache's, as PeekUniform takes it.
        if (uniform != nullptr && file.UniformWord(logical_tid, *uniform)) return nullptr;
        bool released = false;
        reserved = TakeSlot(lock, released);
        // While the lock was let go the tile may have come in: look again.
        if (!released) break;
    }
    Slot& slot = fSlots[reserved];
    slot.fFile = &file;
    slot.fTile = logical_tid;
    slot.fLockCount = 1;
    slot.fDirty = false;
    slot.fState = SlotState::kLoading;
    Index(reserved);
    --fInTransit;
    lock.unlock();
    // The given pixels, or for an overwrite without them the file's fill value, arrive as a read
    // would: finders of the tile wait until they are in. Nothing is read for an overwrite: the
    // slot only loses what it held before, which belongs to another tile and must not show
    // through if the caller's writing is seen before it is done. Both are written outside the
    // lock: a slot's first use touches a fresh page, and its fault, taken under the lock, held
    // up every other thread's hit meanwhile.
    if (content != nullptr || overwrite) {
        if (content != nullptr) std::memcpy(Address(reserved), content, kSlotBytes);
        else TileBackingFile::FillWords(Address(reserved), file.FillValue());
        lock.lock();
        slot.fState = SlotState::kLocked;
        Settled();
        return Address(reserved);
    }
    try {
        file.ReadTile(logical_tid, Address(reserved));
    } catch (...) {
        lock.lock();
        Unindex(reserved);
        slot.fFile = nullptr;
        slot.fLockCount = 0;
        slot.fState = SlotState::kUnused;
        PushBack(fUnusedList, reserved);
        Settled();
        throw;
    }
    lock.lock();
    slot.fState = SlotState::kLocked;
    Settled();
    return Address(reserved);
}

TileCache::Uniform TileCache::StoreUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t word) {
    // Under the cache's lock, so that no miss of the tile can read the file in between: a miss
    // indexes its slot before it reads, and an indexed tile is left to the caller.
    std::lock_guard lock(fMutex);
    if (Find(&file, logical_tid) != kNone) return Uniform::kHeld;
    return file.SetUniform(logical_tid, word) ? Uniform::kChanged : Uniform::kUnchanged;
}

bool TileCache::PeekUniform(TileBackingFile& file, std::uint32_t logical_tid, std::uint64_t& word) {
    std::lock_guard lock(fMutex);
    return Find(&file, logical_tid) == kNone && file.UniformWord(logical_tid, word);
}

void TileCache::RetainTile(void* tile) {
    std::lock_guard lock(fMutex);
    ++fSlots[SlotOf(tile)].fLockCount;
}

void TileCache::UnlockTile(void* tile) {
    std::lock_guard lock(fMutex);
    Unlock(SlotOf(tile));
}

void TileCache::UnlockTiles(void* const* tiles, std::uint32_t count) {
    std::lock_guard lock(fMutex);
    for (std::uint32_t i = 0; i < count; ++i)
        if (tiles[i] != nullptr) Unlock(SlotOf(tiles[i]));
}

void TileCache::Unlock(std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    if (--slot.fLockCount != 0) return;
    if (slot.fOrphan) {
        slot.fOrphan = false;
        slot.fDirty = false;
        slot.fState = SlotState::kUnused;
        PushFront(fUnusedList, s);
        return;
    }
    slot.fState = SlotState::kVictim;
    PushFront(fVictimList, s);
}

void TileCache::UnlockUniform(void* tile, std::uint64_t word) {
    std::lock_guard lock(fMutex);
    const std::uint32_t s = SlotOf(tile);
    Slot& slot = fSlots[s];
    if (slot.fLockCount != 1 || slot.fOrphan) return Unlock(s);
    slot.fLockCount = 0;
    // The file's lock inside the cache's, as StoreUniform takes it.
    slot.fFile->SetUniform(slot.fTile, word);
    Unindex(s);
    slot.fFile = nullptr;
    slot.fDirty = false;
    slot.fState = SlotState::kUnused;
    // Taken next: its page is resident already.
    PushBack(fUnusedList, s);
    Settled();
}

void TileCache::MarkDirty(void* tile) {
    std::lock_guard lock(fMutex);
    fSlots[SlotOf(tile)].fDirty = true;
}

void TileCache::MarkDirty(TileBackingFile& file, std::uint32_t logical_tid) {
    std::lock_guard lock(fMutex);
    const std::uint32_t s = Find(&file, logical_tid);
    if (s != kNone && fSlots[s].fState != SlotState::kWriting) fSlots[s].fDirty = true;
}

void TileCache::Forget(std::uint32_t s) noexcept {
    Slot& slot = fSlots[s];
    Unindex(s);
    slot.fFile = nullptr;
    slot.fDirty = false;
    if (slot.fState == SlotState::kLocked) {
        // A caller error: the file goes while a tile of it is locked. The slot stays with its
        // holder and comes free at the last unlock.
        AssertionFailed(__FILE__, __LINE__, "tiles of a forgotten backing file are unlocked");
        slot.fOrphan = true;
        return;
    }
    Remove(fVictimList, s);
    slot.fState = SlotState::kUnused;
    PushFront(fUnusedList, s);
}

void TileCache::ForgetFile(TileBackingFile& file) {
    // Read before the cache's lock: the file's own lock may be held across a write-back.
    const std::uint32_t tiles = file.TileCount();
    std::unique_lock lock(fMutex);
    for (;;) {
        bool busy = false;
        const auto visit = [&](std::uint32_t s) {
            const SlotState state = fSlots[s].fState;
            if (state == SlotState::kLoading || state == SlotState::kWriting) busy = true;
            else Forget(s);
        };
        // Whichever is shorter: the file's ids through the index, or every slot.
        if (tiles < fSlotCount) {
            for (std::uint32_t tid = 0; tid < tiles; ++tid)
                if (const std::uint32_t s = Find(&file, tid); s != kNone) visit(s);
        } else {
            for (std::uint32_t s = 0; s < fSlotCount; ++s)
                if (fSlots[s].fFile == &file) visit(s);
        }
        if (!busy) return;
        WaitUntilSettled(lock);
    }
}

std::uint32_t TileCache::UnusedCount() {
    std::lock_guard lock(fMutex);
    return fUnusedList.fCount;
}

std::uint32_t TileCache::VictimCount() {
    std::lock_guard lock(fMutex);
    return fVictimList.fCount;
}
