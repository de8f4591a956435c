#include "runtime/threads/SpinLock.h"

namespace {
// Sequentially consistent throughout: a reader announces itself and then looks at the flag, a
// writer raises the flag and then looks at the count; at least one of them must see the other.
std::atomic<std::uint32_t> gWriterFlag{0};
SpinReaderCount gProcessReaders{0};
}  // namespace

void SpinLock::LockSharedOn(SpinReaderCount& readers) noexcept {
    readers.fetch_add(1);
    while (gWriterFlag.load() != 0) {
        readers.fetch_sub(1);
        while (gWriterFlag.load() != 0) {}
        readers.fetch_add(1);
    }
    fTaken = &readers;
}

void SpinLock::LockExclusiveOn(SpinReaderCount& readers) noexcept {
    for (std::uint32_t expected = 0; !gWriterFlag.compare_exchange_weak(expected, 1); expected = 0) {}
    while (readers.load() != 0) {}
    fTaken = &gWriterFlag;
}

void SpinLock::Unlock() noexcept {
    if (fTaken == nullptr) return;
    fTaken->fetch_sub(1);
    fTaken = nullptr;
}

SpinReaderCount& SharedSpinLock::ProcessReaders() noexcept { return gProcessReaders; }
