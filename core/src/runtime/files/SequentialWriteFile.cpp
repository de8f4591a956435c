#include "runtime/files/SequentialWriteFile.h"

#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <vector>

namespace File {
namespace {

// Direct transfers want page-aligned memory, offsets and lengths.
constexpr std::size_t kAlignment = 4096;
// Blocks on their way to the device, each written by a writer of its own; with the one being
// filled, the memory a file holds.
constexpr std::size_t kBlocksInFlight = 4;

void DeleteBlock(std::uint8_t* block) noexcept { ::operator delete[](block, std::align_val_t{kAlignment}); }

// Blocks whose pages have been touched already, kept for the next file: fresh memory costs a
// page fault per page on first use, as much as the copy into it.
constexpr std::size_t kBlocksKept = kBlocksInFlight + 1;
struct Spares {
    std::mutex lock;
    std::vector<std::uint8_t*> blocks;
    ~Spares() {
        for (std::uint8_t* block : blocks) DeleteBlock(block);
    }
} gSpares;

std::uint8_t* NewBlock() {
    {
        std::lock_guard hold(gSpares.lock);
        if (!gSpares.blocks.empty()) {
            std::uint8_t* block = gSpares.blocks.back();
            gSpares.blocks.pop_back();
            return block;
        }
    }
    return static_cast<std::uint8_t*>(
        ::operator new[](SequentialWriteFile::kBlockBytes, std::align_val_t{kAlignment}));
}

std::size_t RoundUp(std::size_t count) { return (count + kAlignment - 1) / kAlignment * kAlignment; }

}  // namespace

void SequentialWriteFile::BlockFree::operator()(std::uint8_t* block) const noexcept {
    try {
        std::lock_guard hold(gSpares.lock);
        if (gSpares.blocks.size() < kBlocksKept) {
            gSpares.blocks.push_back(block);
            return;
        }
    } catch (...) {
        // No room to keep it: freed below.
    }
    DeleteBlock(block);
}

SequentialWriteFile::SequentialWriteFile(int handle, const UTF8String& name)
    : fFile(handle, name), fHandle(handle) {}

SequentialWriteFile::~SequentialWriteFile() { StopWriter(); }

std::uint64_t SequentialWriteFile::GetSize() { return fPlain ? fFile.GetSize() : End(); }

std::uint64_t SequentialWriteFile::GetPointer() { return fPlain ? fFile.GetPointer() : End(); }

void SequentialWriteFile::SetSize(std::uint64_t size) {
    if (!fPlain && size == End()) return;
    BecomePlain();
    fFile.SetSize(size);
}

void SequentialWriteFile::SetPointer(std::int32_t origin, std::int64_t offset) {
    // Wrapping arithmetic: only a position that lands exactly on the end keeps the file appending.
    const std::uint64_t base = origin == kSeekBegin ? 0 : End();
    if (!fPlain && (origin == kSeekBegin || origin == kSeekEnd || origin == kSeekCurrent) &&
        base + static_cast<std::uint64_t>(offset) == End())
        return;
    BecomePlain();
    fFile.SetPointer(origin, offset);
}

void SequentialWriteFile::Read(void* destination, std::uint64_t count) {
    BecomePlain();
    fFile.Read(destination, count);
}

void SequentialWriteFile::Write(const void* source, std::uint64_t count) {
    if (fPlain) {
        fFile.Write(source, count);
        return;
    }
    const auto* bytes = static_cast<const std::uint8_t*>(source);
    while (count > 0) {
        if (!fCurrent) fCurrent = Block(NewBlock());
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(kBlockBytes - fStaged, count));
        std::memcpy(fCurrent.get() + fStaged, bytes, take);
        fStaged += take;
        bytes += take;
        count -= take;
        if (fStaged == kBlockBytes) SendBlock();
    }
}

void SequentialWriteFile::FlushToDisk() {
    if (!fPlain) {
        Settle();
        if (!platform::SyncFile(fHandle)) ThrowLastError();
        return;
    }
    fFile.FlushToDisk();
}

void SequentialWriteFile::SendBlock() {
    if (fWriters.empty()) {
        // The file has outgrown one block: from here on it goes past the cache, where it can.
        fDirect = platform::SetDirectTransfers(fHandle, true);
        fWriters.reserve(kBlocksInFlight);
        try {
            while (fWriters.size() < kBlocksInFlight) fWriters.emplace_back([this] { WriterLoop(); });
        } catch (...) {
            if (fWriters.empty()) throw;  // fewer writers do the same work
        }
    }
    std::unique_lock hold(fLock);
    fChanged.wait(hold, [this] { return fError != 0 || fQueue.size() + fWriting < kBlocksInFlight; });
    if (fError != 0) throw Exception(fError);
    fQueue.push_back({std::move(fCurrent), fWritten});
    fWritten += kBlockBytes;
    fStaged = 0;
    fChanged.notify_all();
}

void SequentialWriteFile::WriterLoop() {
    std::unique_lock hold(fLock);
    for (;;) {
        fChanged.wait(hold, [this] { return fStop || !fQueue.empty(); });
        if (fStop) return;
        Job job = std::move(fQueue.front());
        fQueue.pop_front();
        ++fWriting;
        const bool failed = fError != 0;  // after a failure the blocks sent are only dropped
        hold.unlock();
        const int error = failed ? 0 : WriteBlock(job.block.get(), kBlockBytes, job.offset);
        job.block.reset();
        hold.lock();
        --fWriting;
        if (error != 0 && fError == 0) fError = error;
        fChanged.notify_all();
    }
}

int SequentialWriteFile::WriteBlock(const std::uint8_t* data, std::size_t count, std::uint64_t offset) noexcept {
    if (fDirect) {
        if (platform::WriteAllAt(fHandle, data, count, offset)) {
            fEverDirect = true;
            return 0;
        }
        // A device or file system that refuses this transfer (a stricter alignment, a short
        // write that left the rest unaligned): the whole block again, and the rest of the file,
        // through the cache.
        if (platform::LastError() != EINVAL) return platform::LastError();
        fDirect = false;
        platform::SetDirectTransfers(fHandle, false);
    }
    return platform::WriteAllAt(fHandle, data, count, offset) ? 0 : platform::LastError();
}

void SequentialWriteFile::Drain() {
    std::unique_lock hold(fLock);
    fChanged.wait(hold, [this] { return fError != 0 || (fQueue.empty() && fWriting == 0); });
    if (fError != 0) throw Exception(fError);
}

void SequentialWriteFile::Settle() {
    if (!fWriters.empty()) Drain();
    if (fStaged == 0) return;
    // The writers are idle: the last, unfinished block is written here. Direct transfers take whole
    // pages, so it is written padded and the file cut back to its true length; its bytes stay
    // gathered, and the next block sent writes them again with what follows.
    const std::size_t count = fDirect ? RoundUp(fStaged) : fStaged;
    std::memset(fCurrent.get() + fStaged, 0, count - fStaged);
    const int error = WriteBlock(fCurrent.get(), count, fWritten);
    if (error != 0) throw Exception(error);
    if (count != fStaged && !platform::Truncate(fHandle, End())) ThrowLastError();
}

void SequentialWriteFile::StopWriter() noexcept {
    if (fWriters.empty()) return;
    {
        std::lock_guard hold(fLock);
        fStop = true;
        fQueue.clear();
        fChanged.notify_all();
    }
    for (std::thread& writer : fWriters) writer.join();
    fWriters.clear();
    fStop = false;
}

void SequentialWriteFile::BecomePlain() {
    if (fPlain) return;
    Settle();
    StopWriter();
    if (fDirect && !platform::SetDirectTransfers(fHandle, false)) ThrowLastError();
    fDirect = false;
    fCurrent.reset();
    fPlain = true;
    fFile.SetPointer(kSeekBegin, static_cast<std::int64_t>(fWritten + fStaged));
}

}  // namespace File
