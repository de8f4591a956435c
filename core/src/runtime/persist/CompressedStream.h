#pragma once
// Persist streams that compress everything written through them into another persist stream,
// and read it back. The bytes are cut into blocks of 1 MiB; a batch of blocks, one per worker,
// is compressed or expanded at once on the stream's own pool of worker threads. Layout in the
// stream beneath (little-endian; tags only when that stream is typed):
//   uint16 25 (raw, typed streams only) | version 0x3000001 | method (uint8: 1 LZJB block, 2 zlib)
//   per block: uint32 uncompressed length (1 MiB except for the last block; never 0),
//              uint32 stored length, the stored bytes raw
//   uint32 0
// Method 1 stores each block as one LZJB block (runtime/persist/LZJB.h), method 2 as zlib's
// compress2 output at the default level. The number of workers changes nothing in the bytes: a
// stream written with any number of workers reads with any other.
//
// The writer keeps two batches of buffers, one buffer per worker in each: while the workers
// compress one batch, the stream gathers the next; when that is full it goes to the workers too,
// and the earlier batch is written out. The reader expands a batch of blocks, one per worker, at
// a time. Neither touches the calling thread's progress fraction.
//
// A stream is used by one thread at a time. An error leaves it unusable: the caller abandons
// the whole write or read. Either way the stream's workers are stopped and joined when it goes.

#include "runtime/persist/PersistStream.h"

#include <cstdint>
#include <memory>
#include <vector>

class thread_pool;

namespace CompressedStreams {

constexpr PersistObjectVersion kVersion = 0x3000001;
constexpr std::uint8_t kMethodLZJB = 1;
constexpr std::uint8_t kMethodZlib = 2;
constexpr std::size_t kBlockSize = std::size_t{1} << 20;
// The default number of workers and buffers: min(GetNumberOfCores(), kMaxWorkers).
constexpr unsigned kMaxWorkers = 16;
unsigned DefaultWorkerCount();

}  // namespace CompressedStreams

class CompressedOStream : public PersistOStream {
public:
    struct Buffer;

    // Starts the pool (`workers` threads, 0 for the default) and writes the head into `beneath`,
    // which must outlive this stream. Any method is accepted here; a method other than 1 or 2
    // fails the first batch ("Error while compressing stream").
    CompressedOStream(PersistOStream& beneath, int method, unsigned workers = 0);
    // Closes an open stream first, unless an error or an exception leaving the writer's scope
    // means the write is being abandoned; a failure of that close is reported to the error
    // queue (cancellation silently), never thrown. Then stops and joins the workers.
    ~CompressedOStream() override;

    // Buffers the bytes; each full batch goes to the workers, and the batch before it is written.
    // Errors: Formatting::Exception "Error while compressing stream" when a block fails, the
    // stream beneath's own errors, cancel_exception when the calling thread is cancelled while a
    // batch runs; Formatting::Exception "CompressedOStream is closed" after Close.
    void WriteBytes(const void* data, std::size_t n) override;
    bool IsCompressing() const override { return true; }
    void SetAttribute(const std::string& name, const std::string& value) override;
    std::string GetAttribute(const std::string& name) const override;

    // Writes what is still buffered and the terminator. Call it before flushing the stream
    // beneath. A second call does nothing.
    void Close();

    unsigned WorkerCount() const noexcept { return fWorkers; }

private:
    // Hands buffers 0..count-1 of `batch` to the workers as one job.
    void SubmitBatch(unsigned batch, std::size_t count);
    // Waits for `batch`'s job and writes its blocks in order; throws "Error while compressing
    // stream" when a block failed.
    void WriteBatch(unsigned batch);
    // Runs `step`; an exception from it marks the stream failed on its way out.
    template <class Step> void Guarded(Step&& step);

    struct Batch;
    PersistOStream* fBeneath;
    int fMethod;
    unsigned fWorkers;
    std::unique_ptr<thread_pool> fPool;
    std::unique_ptr<Batch> fBatches[2];  // declared after the pool, so gone first
    unsigned fBatch = 0;                 // the batch being gathered
    std::size_t fCurrent = 0;            // its buffer being gathered
    bool fClosed = false;
    bool fFailed = false;
    int fUncaughtAtStart;
};

class CompressedIStream : public PersistIStream {
public:
    struct Buffer;

    // Starts the pool (`workers` threads, 0 for the default) and reads the head from `beneath`,
    // which must outlive this stream. Errors: a typed stream beneath whose first tag is not 25
    // gets that stream's type-mismatch error; a version other than 0x3000001 the
    // unexpected-version error; the stream's own errors pass through.
    explicit CompressedIStream(PersistIStream& beneath, unsigned workers = 0);
    ~CompressedIStream() override;

    // Exactly n bytes. Errors: Formatting::Exception "CompressedIStream read past end of stream"
    // past the terminator; "Error while decompressing stream - file may have been damaged"
    // for a damaged block (any failed check, an unknown method, or a block whose lengths no
    // writer makes: more than 1 MiB uncompressed, or stored bytes beyond its method's bound);
    // the errors of the stream beneath; cancel_exception when cancelled while a batch runs.
    void ReadBytes(void* destination, std::size_t n) override;
    // True when no byte is left before the terminator (may read and expand the next batch).
    bool AtEnd() override;
    void SetAttribute(const std::string& name, const std::string& value) override;
    std::string GetAttribute(const std::string& name) const override;

    // Bytes left before the terminator, at most: what the loaded batch holds plus what the
    // stream beneath holds times the method's greatest expansion, so that a stored count is
    // judged before anything is allocated for it.
    std::uint64_t BytesAvailable() override;
    // Formatting::Exception "CompressedIStream read past end of stream".
    [[noreturn]] void RaiseReadPastEnd() override;

    unsigned WorkerCount() const noexcept { return static_cast<unsigned>(fBuffers.size()); }

private:
    // Reads the next batch of blocks and expands it; false when the terminator came first.
    bool Fill();
    void DecompressBuffers();
    bool NextBuffer();
    void SelectBuffer(std::size_t index);
    bool HasBytesLeft() const noexcept;

    PersistIStream* fBeneath;
    std::uint8_t fMethod = 0;
    std::unique_ptr<thread_pool> fPool;
    std::vector<std::shared_ptr<Buffer>> fBuffers;
    std::size_t fFilled = 0;
    std::size_t fCurrentIndex = 0;
    bool fEnd = false;
    bool fFailed = false;
};
