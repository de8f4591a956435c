#pragma once
// A new file written from its first byte to its last, as a replacement's temporary file is.
//
// Writing a large file through the system's file cache costs a copy into the cache and, each time,
// fresh cache memory to copy into, which on a machine short of free memory (or in a virtual
// machine whose free memory the host has taken back) is slower than the device itself. So the
// bytes are gathered in blocks of kBlockBytes, page-aligned, and once the file has outgrown one
// block they go to the device directly, past the cache, from writer threads of the file's own
// while the caller fills the next block: several blocks at once, so that a device shared with
// other writers always has some of this file's requests in its queue. A file smaller than one
// block is written through the cache in one transfer when it is flushed; a file system without
// direct transfers gets the same blocks through the cache. The bytes on disk are the bytes
// written, whatever the path.
//
// Any access other than appending at the end (a seek elsewhere, a read, a size other than the
// current one) first puts everything written on the file and turns this into a plain file for the
// rest of its life (as Win32FileAccess).
//
// What is written reaches the file for certain only through FlushToDisk: a file given up without
// it may be left short, which suits files that are kept only once flushed. Errors of the writers
// are thrown by the next Write or FlushToDisk, as File::Exception with the system's code.

#include "runtime/files/FileAccess.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace File {

class SequentialWriteFile : public IFileAccess {
public:
    static constexpr std::size_t kBlockBytes = std::size_t{4} << 20;

    // Takes ownership of a descriptor open for writing on an empty file.
    SequentialWriteFile(int handle, const UTF8String& name);
    ~SequentialWriteFile() override;

    UTF8String GetName() const override { return fFile.GetName(); }
    std::uint64_t GetSize() override;
    std::uint64_t GetPointer() override;
    void SetSize(std::uint64_t size) override;
    void SetPointer(std::int32_t origin, std::int64_t offset) override;
    void Read(void* destination, std::uint64_t count) override;
    void Write(const void* source, std::uint64_t count) override;

    // Puts every byte written on the file and the file through to the storage device.
    void FlushToDisk();

    // Whether blocks have gone to the device directly (for tests and measurements).
    bool WroteDirectly() const noexcept { return fEverDirect.load(); }

private:
    struct BlockFree {
        void operator()(std::uint8_t* block) const noexcept;
    };
    using Block = std::unique_ptr<std::uint8_t[], BlockFree>;
    struct Job {
        Block block;
        std::uint64_t offset;
    };

    std::uint64_t End() const noexcept { return fWritten + fStaged; }
    void SendBlock();
    void WriterLoop();
    // Writes `count` bytes at `offset` (count a multiple of the page size while direct), going
    // back to the cache for good when the device refuses a direct transfer. The system's error
    // code, 0 on success. Called by the writers, or by the owner while they are idle.
    int WriteBlock(const std::uint8_t* data, std::size_t count, std::uint64_t offset) noexcept;
    // Waits until the writers have written every block sent; throws their first error.
    void Drain();
    // Everything written on the file; the bytes of the unfinished block stay gathered.
    void Settle();
    void StopWriter() noexcept;
    void BecomePlain();

    Win32FileAccess fFile;
    int fHandle;
    bool fPlain = false;
    std::uint64_t fWritten = 0;  // bytes sent to the writer, whole blocks
    Block fCurrent;              // the block being filled, from offset fWritten
    std::size_t fStaged = 0;
    std::atomic<bool> fDirect{false};  // the descriptor is in direct mode (a writer may turn it off)
    std::atomic<bool> fEverDirect{false};  // set by whoever wrote a block directly

    std::mutex fLock;
    std::condition_variable fChanged;
    std::deque<Job> fQueue;
    std::size_t fWriting = 0;  // writers holding a block they took from the queue
    bool fStop = false;
    int fError = 0;
    std::vector<std::thread> fWriters;
};

}  // namespace File
