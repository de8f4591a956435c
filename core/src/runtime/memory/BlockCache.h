#pragma once
// Small objects that are made and dropped by the thousand (the calculator's numbers, the worker
// pool's task objects) come from a cache of freed blocks that each thread keeps per block size,
// instead of going back to the heap each time. A block freed on another thread than the one that
// took it simply joins the freeing thread's blocks. Each thread keeps at most kCachedBytes of
// blocks of each size; the rest, and every block freed after the thread's cache is gone (as the
// thread ends), go straight back to the heap.

#include <cstddef>
#include <new>

inline constexpr std::size_t kCachedBytes = 64 * 1024;

template <std::size_t kSize>
class BlockCache {
    static_assert(kSize >= sizeof(void*) && kSize % alignof(std::max_align_t) == 0);

public:
    // A block of kSize bytes, aligned for any object; throws std::bad_alloc.
    static void* Take() {
        BlockCache& cache = Instance();
        if (cache.fFirst == nullptr) return ::operator new(kSize);
        Block* block = cache.fFirst;
        cache.fFirst = block->next;
        --cache.fCount;
        return block;
    }
    // Gives back a block that Take returned, on any thread.
    static void Give(void* memory) noexcept {
        if (tGone) {
            ::operator delete(memory);
            return;
        }
        BlockCache& cache = Instance();
        if (cache.fCount >= kKept) {
            ::operator delete(memory);
            return;
        }
        Block* block = static_cast<Block*>(memory);
        block->next = cache.fFirst;
        cache.fFirst = block;
        ++cache.fCount;
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr std::size_t kKept = kCachedBytes / kSize;

    static BlockCache& Instance() {
        thread_local BlockCache cache;
        return cache;
    }
    BlockCache() = default;
    ~BlockCache() {
        tGone = true;  // blocks freed after this, as the thread ends, go straight back
        while (fFirst != nullptr) {
            Block* next = fFirst->next;
            ::operator delete(fFirst);
            fFirst = next;
        }
    }

    static thread_local bool tGone;
    Block* fFirst = nullptr;
    std::size_t fCount = 0;
};

template <std::size_t kSize>
thread_local bool BlockCache<kSize>::tGone = false;

// An allocator that serves single objects from the BlockCache of their size (rounded up to whole
// 16-byte units), for std::allocate_shared, whose one request holds the object and its counts.
template <class T>
struct CachedAllocator {
    using value_type = T;
    CachedAllocator() = default;
    template <class U>
    CachedAllocator(const CachedAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        if (n != 1) return static_cast<T*>(::operator new(n * sizeof(T)));
        return static_cast<T*>(BlockCache<Rounded()>::Take());
    }
    void deallocate(T* p, std::size_t n) noexcept {
        if (n != 1) {
            ::operator delete(p);
            return;
        }
        BlockCache<Rounded()>::Give(p);
    }
    static constexpr std::size_t Rounded() {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return (sizeof(T) + 15) / 16 * 16;
    }
    template <class U>
    bool operator==(const CachedAllocator<U>&) const noexcept {
        return true;
    }
};
