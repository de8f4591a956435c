// The test program's operator new: malloc with a per-thread record of the largest request while a
// probe is running.

#include "AllocationProbe.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tProbing = false;
thread_local std::size_t tLargest = 0;
thread_local std::size_t tCount = 0;

void* Allocate(std::size_t size) {
    if (tProbing) {
        ++tCount;
        if (size > tLargest) tLargest = size;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}

}  // namespace

// Every unaligned form is replaced, the nothrow ones too: a sanitizer's nothrow new (which
// std::stable_sort's temporary buffer uses) would otherwise allocate what these deletes free.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& nothrow) noexcept { return operator new(size, nothrow); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace AllocationProbe {

namespace {

void Probe(const std::function<void()>& action) {
    tLargest = 0;
    tCount = 0;
    tProbing = true;
    try {
        action();
    } catch (...) {
        tProbing = false;
        throw;
    }
    tProbing = false;
}

}  // namespace

std::size_t LargestDuring(const std::function<void()>& action) {
    Probe(action);
    return tLargest;
}

std::size_t CountDuring(const std::function<void()>& action) {
    Probe(action);
    return tCount;
}

}  // namespace AllocationProbe
