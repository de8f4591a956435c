/*
 * Cuts a byte stream into blocks, compresses or expands them on worker threads, and moves the
 * stored form to or from another persist stream. The calling thread alone touches the stream
 * beneath; tasks see only the buffer they were given. Writing gathers bytes into buffers, submits
 * them as a batch and later writes the results in order, while reading loads a batch, expands it
 * and copies from it. A buffer belongs to its task from the start of the job until the wait for it
 * ends, which is why buffers need no lock. A failure on either side is remembered and refuses
 * further work.
 */
#include "runtime/persist/CompressedStream.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/persist/LZJB.h"
#include "runtime/threads/Cores.h"
#include "runtime/threads/parallel_job.h"
#include "runtime/threads/task_base.h"
#include "runtime/threads/thread_pool.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>

namespace CompressedStreams {

unsigned DefaultWorkerCount() { return std::min(GetNumberOfCores(), kMaxWorkers); }

// Bytes whose storage only grows, and is never cleared or filled: a block's compressed or
// expanded form is written whole before it is read.
class BlockBytes {
public:
    std::uint8_t* data() noexcept { return fData.get(); }
    const std::uint8_t* data() const noexcept { return fData.get(); }
    std::size_t size() const noexcept { return fSize; }
    // The contents are kept only while the storage holds `size` bytes already.
    void resize(std::size_t size) {
        // Growing drops the old bytes instead of copying them. Shrinking changes only fSize, so a
        // caller can size the storage for the worst case, write into it, then cut it to the real
        // length with the bytes intact.
        if (size > fCapacity) {
            fData.reset(new std::uint8_t[size]);
            fCapacity = size;
        }
        fSize = size;
    }

private:
    std::unique_ptr<std::uint8_t[]> fData;
    std::size_t fCapacity = 0;
    std::size_t fSize = 0;
};

}  // namespace CompressedStreams

namespace {

using namespace CompressedStreams;

constexpr const char* kCompressError = "Error while compressing stream";
constexpr const char* kDecompressError = "Error while decompressing stream - file may have been damaged";
constexpr const char* kPastEndError = "CompressedIStream read past end of stream";

unsigned WorkersOrDefault(unsigned workers) { return workers != 0 ? workers : DefaultWorkerCount(); }

// The most stored bytes a block of n bytes takes with `method`; 0 for an unknown method, whose
// blocks no writer makes.
std::uint64_t StoredBound(std::uint8_t method, std::uint32_t n) {
    // With a bound of 0, Fill refuses any block of an unknown method that has stored bytes; a
    // block claiming none gets past that check and fails in BufferDecompressor.
    switch (method) {
    case kMethodLZJB: return LZJB::BlockBound(n);
    case kMethodZlib: return compressBound(n);
    default: return 0;
    }
}

// The most bytes one stored byte can expand to with `method` (an LZJB group of eight longest
// matches is 17 bytes for 528; zlib's deflate expands at most 1032 to 1).
std::uint64_t ExpansionBound(std::uint8_t method) { return method == kMethodLZJB ? 32 : 1032; }

// A job on `pool` that leaves the calling thread's progress fraction alone: a stream's blocks
// are no measure of its caller's progress.
std::unique_ptr<parallel_job> QuietJob(thread_pool& pool) {
    // The progress pointer is null only while the job is constructed. The destructor runs once the
    // return value exists, or when construction throws, and puts the saved pointer back.
    struct Silence {
        ProgressFraction* saved = CurrentProgress();
        Silence() { SetCurrentProgress(nullptr); }
        ~Silence() { SetCurrentProgress(saved); }
    } silence;
    return std::make_unique<parallel_job>(pool);
}

}  // namespace

// ---- writer ----

namespace CompressedStreams {

// zlib's deflate state, made once and reset for every block: the blocks come out exactly as
// compress2 makes them, without its allocation and clearing of a new state for each megabyte.
struct DeflateEnd {
    // deflateEnd frees what zlib allocated behind the structure, so it has to come before the
    // structure is deleted.
    void operator()(z_stream* stream) const noexcept {
        deflateEnd(stream);
        delete stream;
    }
};
using Deflater = std::unique_ptr<z_stream, DeflateEnd>;

}  // namespace CompressedStreams

// One block on its way out. The calling thread fills gathered, a single task fills compressed, and
// WriteBatch reads both after the wait. The deflater is made on first use and stays null for LZJB.
struct CompressedOStream::Buffer {
    std::vector<std::uint8_t> gathered;
    BlockBytes compressed;
    Deflater deflater;
};

struct CompressedOStream::Batch {
    // Sized once by the stream's constructor and not resized afterwards, because running tasks
    // hold pointers to the elements.
    std::vector<Buffer> buffers;
    std::size_t submitted = 0;
    // While the batch is with the workers; declared last, so destroyed first, which waits for
    // the tasks in flight.
    std::unique_ptr<parallel_job> job;
};

namespace {

// Compresses one buffer; any failure ends the job as not done.
class BufferCompressor final : public task_base {
public:
    BufferCompressor(CompressedOStream::Buffer* buffer, int method) : fBuffer(buffer), fMethod(method) {}

protected:
    void run() override {
        std::vector<std::uint8_t>& gathered = fBuffer->gathered;
        BlockBytes& compressed = fBuffer->compressed;
        switch (fMethod) {
        case kMethodZlib: {
            Deflater& deflater = fBuffer->deflater;
            if (!deflater) {
                // Value-initialised, so the allocator fields are null and zlib uses its default
                // allocator. Until deflateInit succeeds the plain unique_ptr owns the structure,
                // so a failure does not call deflateEnd on a state that was never set up.
                auto stream = std::make_unique<z_stream>();
                if (deflateInit(stream.get(), Z_DEFAULT_COMPRESSION) != Z_OK) throw cancel_exception();
                deflater.reset(stream.release());
            } else if (deflateReset(deflater.get()) != Z_OK) {
                throw cancel_exception();
            }
            // compressBound covers the worst case, so one Z_FINISH call has room to take the whole
            // block; any result but Z_STREAM_END means the block is not complete.
            compressed.resize(compressBound(static_cast<uLong>(gathered.size())));
            deflater->next_in = gathered.data();
            deflater->avail_in = static_cast<uInt>(gathered.size());
            deflater->next_out = compressed.data();
            deflater->avail_out = static_cast<uInt>(compressed.size());
            if (deflate(deflater.get(), Z_FINISH) != Z_STREAM_END) throw cancel_exception();
            // total_out restarts at zero with each reset, so it is the length of this block alone.
            compressed.resize(deflater->total_out);
            return;
        }
        case kMethodLZJB:
            compressed.resize(LZJB::BlockBound(gathered.size()));
            compressed.resize(LZJB::CompressBlock(compressed.data(), gathered.data(), gathered.size()));
            return;
        default: throw cancel_exception();
        }
    }

private:
    CompressedOStream::Buffer* fBuffer;
    int fMethod;
};

}  // namespace

// The pool and buffers are made before the head is written, so a failure to create them leaves the
// stream beneath untouched.
CompressedOStream::CompressedOStream(PersistOStream& beneath, int method, unsigned workers)
    : fBeneath(&beneath), fMethod(method), fWorkers(WorkersOrDefault(workers)), fUncaughtAtStart(std::uncaught_exceptions()) {
    fPool = std::make_unique<thread_pool>(fWorkers);
    for (auto& batch : fBatches) {
        batch = std::make_unique<Batch>();
        batch->buffers.resize(fWorkers);
    }
    // Reserved as they are first gathered into, so that a short stream takes little memory.
    fBatches[0]->buffers[0].gathered.reserve(kBlockSize);
    if (fBeneath->fTyped) {
        const std::uint16_t tag = PersistTag::kCompressedStream;
        fBeneath->WriteBytes(&tag, sizeof tag);
    }
    fBeneath->WriteVersion(kVersion);
    fBeneath->WriteUInt8(static_cast<std::uint8_t>(method));
}

CompressedOStream::~CompressedOStream() {
    // Compared with the count at construction and not with zero, so a stream created while another
    // exception is already unwinding still closes normally.
    if (fClosed || fFailed || std::uncaught_exceptions() > fUncaughtAtStart) return;
    try {
        Close();
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
}

// After a throw the stream beneath may hold a partial sequence of blocks, so every later step is
// refused instead of adding to it.
template <class Step>
void CompressedOStream::Guarded(Step&& step) {
    if (fFailed) throw Formatting::Exception(kCompressError);
    try {
        step();
    } catch (...) {
        fFailed = true;
        throw;
    }
}

void CompressedOStream::WriteBytes(const void* data, std::size_t n) {
    if (fClosed) throw Formatting::Exception("CompressedOStream is closed");
    Guarded([&] {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        while (n != 0) {
            std::vector<std::uint8_t>& gathered = fBatches[fBatch]->buffers[fCurrent].gathered;
            if (gathered.capacity() < kBlockSize) gathered.reserve(kBlockSize);
            // A write may span buffers: 1.5 MiB into an empty buffer takes 1048576 bytes in the
            // first pass and 524288 in the second.
            const std::size_t k = std::min(n, kBlockSize - gathered.size());
            gathered.insert(gathered.end(), bytes, bytes + k);
            bytes += k;
            n -= k;
            // The increment runs only when the buffer is full. With 2 workers, the byte completing
            // 2 MiB submits batch 0 and finds no job in batch 1; the one completing 4 MiB submits
            // batch 1, then waits for batch 0 and writes it.
            if (gathered.size() < kBlockSize || ++fCurrent < fWorkers) continue;
            // A full batch: to the workers; the other one, handed over before, is written out
            // and gathered into next.
            SubmitBatch(fBatch, fWorkers);
            fBatch ^= 1;
            fCurrent = 0;
            if (fBatches[fBatch]->job) WriteBatch(fBatch);
        }
    });
}

void CompressedOStream::SetAttribute(const std::string& name, const std::string& value) { fBeneath->SetAttribute(name, value); }

std::string CompressedOStream::GetAttribute(const std::string& name) const { return fBeneath->GetAttribute(name); }

void CompressedOStream::Close() {
    if (fClosed) return;
    // Set before the work, so that if closing fails the destructor does not try again.
    fClosed = true;
    Guarded([&] {
        // Counts the full buffers plus a partly filled one. With 2 workers and 3.5 MiB written,
        // batch 0 is with the workers and fCurrent is 1 with half a block in it, so 2 buffers are
        // submitted. An empty buffer is left out, since a length of 0 would read as the
        // terminator.
        const std::size_t count = fCurrent + (fBatches[fBatch]->buffers[fCurrent].gathered.empty() ? 0 : 1);
        // The other batch went to the workers first, so its blocks come first.
        if (fBatches[fBatch ^ 1]->job) WriteBatch(fBatch ^ 1);
        if (count != 0) {
            SubmitBatch(fBatch, count);
            WriteBatch(fBatch);
        }
        fBeneath->WriteUInt32(0);
    });
}

void CompressedOStream::SubmitBatch(unsigned index, std::size_t count) {
    Batch& batch = *fBatches[index];
    batch.job = QuietJob(*fPool);
    for (std::size_t i = 0; i < count; ++i) batch.job->AddTask(std::make_shared<BufferCompressor>(&batch.buffers[i], fMethod));
    batch.submitted = count;
    batch.job->Start();
}

void CompressedOStream::WriteBatch(unsigned index) {
    Batch& batch = *fBatches[index];
    batch.job->Wait();
    const bool done = batch.job->GetState() == parallel_job::kDone;
    // Released before anything can throw below, so a non-null job keeps meaning that the batch
    // still has to be written.
    batch.job.reset();
    if (!done) throw Formatting::Exception(kCompressError);
    // Index order is the order the bytes were gathered in, whichever task finished first.
    for (std::size_t i = 0; i < batch.submitted; ++i) {
        Buffer& buffer = batch.buffers[i];
        fBeneath->WriteUInt32(static_cast<std::uint32_t>(buffer.gathered.size()));
        fBeneath->WriteUInt32(static_cast<std::uint32_t>(buffer.compressed.size()));
        fBeneath->WriteBytes(buffer.compressed.data(), buffer.compressed.size());
        // Keeps the capacity, so the next round gathers from size 0 without allocating again.
        buffer.gathered.clear();
    }
    batch.submitted = 0;
}

// ---- reader ----

struct CompressedIStream::Buffer {
    BlockBytes expanded;
    // The next byte of expanded to hand out; the buffer is used up when this reaches its size.
    std::size_t position = 0;
    BlockBytes stored;
};

namespace {

// Expands one buffer; any failed check ends the job as not done.
class BufferDecompressor final : public task_base {
public:
    BufferDecompressor(CompressedIStream::Buffer* buffer, std::uint8_t method) : fBuffer(buffer), fMethod(method) {}

protected:
    void run() override {
        BlockBytes& expanded = fBuffer->expanded;
        const BlockBytes& stored = fBuffer->stored;
        switch (fMethod) {
        case kMethodZlib: {
            // Goes in as the room available and comes back as the bytes produced. A shorter result
            // must fail too, because the storage is not cleared and its tail would hold stale
            // bytes.
            uLongf length = static_cast<uLongf>(expanded.size());
            if (uncompress(expanded.data(), &length, stored.data(), static_cast<uLong>(stored.size())) != Z_OK ||
                length != expanded.size())
                throw cancel_exception();
            return;
        }
        case kMethodLZJB:
            // The size test comes first because the length is read from the block's header.
            if (stored.size() < LZJB::kBlockHeaderBytes || LZJB::BlockUncompressedLength(stored.data()) != expanded.size() ||
                !LZJB::DecompressBlock(expanded.data(), stored.data(), stored.size()))
                throw cancel_exception();
            return;
        default: throw cancel_exception();
        }
    }

private:
    CompressedIStream::Buffer* fBuffer;
    std::uint8_t fMethod;
};

}  // namespace

CompressedIStream::CompressedIStream(PersistIStream& beneath, unsigned workers) : fBeneath(&beneath) {
    if (fBeneath->fTyped) {
        std::uint16_t tag = 0;
        fBeneath->ReadBytes(&tag, sizeof tag);
        if (tag != PersistTag::kCompressedStream) fBeneath->TypeMismatch(tag, PersistTag::kCompressedStream);
    }
    const PersistObjectVersion version = fBeneath->ReadVersion();
    if (version != kVersion) PersistIStream::RaiseUnexpectedVersion(version);
    // The method is not judged here: an unknown one fails at the first block, so a stream holding
    // only the terminator reads as empty whatever its method.
    fBeneath->ReadUInt8(fMethod);
    const unsigned count = WorkersOrDefault(workers);
    fPool = std::make_unique<thread_pool>(count);
    for (unsigned i = 0; i < count; ++i) fBuffers.push_back(std::make_shared<Buffer>());
}

CompressedIStream::~CompressedIStream() = default;

bool CompressedIStream::HasBytesLeft() const noexcept {
    // Also false before the first Fill and after a failed one, as fFilled is 0 then.
    return fCurrentIndex < fFilled && fBuffers[fCurrentIndex]->position < fBuffers[fCurrentIndex]->expanded.size();
}

bool CompressedIStream::Fill() {
    if (fFailed) throw Formatting::Exception(kDecompressError);
    try {
        fFilled = 0;
        fCurrentIndex = 0;
        // With 4 buffers and 5 blocks, the first call loads 4 and the second loads 1 and meets the
        // terminator. With exactly 4 blocks, the second call reads only the terminator and returns
        // false.
        while (!fEnd && fFilled < fBuffers.size()) {
            std::uint32_t length = 0, storedLength = 0;
            fBeneath->ReadUInt32(length);
            if (length == 0) {
                // Remembered so that later calls read nothing more from the stream beneath, whose
                // next bytes lie outside this one.
                fEnd = true;
                break;
            }
            fBeneath->ReadUInt32(storedLength);
            // Refused before anything is allocated: no writer makes such a block.
            if (length > kBlockSize || storedLength > StoredBound(fMethod, length)) throw Formatting::Exception(kDecompressError);
            if (storedLength > fBeneath->BytesAvailable()) fBeneath->RaiseReadPastEnd();
            Buffer& buffer = *fBuffers[fFilled];
            buffer.stored.resize(storedLength);
            fBeneath->ReadBytes(buffer.stored.data(), storedLength);
            buffer.expanded.resize(length);
            buffer.position = 0;
            // Counted only after the stored bytes have arrived, so DecompressBuffers sees whole
            // blocks.
            ++fFilled;
        }
        if (fFilled == 0) return false;
        DecompressBuffers();
        return true;
    } catch (...) {
        // With no buffer counted as filled, a read cannot hand out bytes of a half-expanded batch;
        // it comes back to Fill, which throws again.
        fFilled = 0;
        fFailed = true;
        throw;
    }
}

void CompressedIStream::DecompressBuffers() {
    // Local, so if Wait throws, unwinding destroys the job, which waits for running tasks before
    // the buffers can be reused.
    const std::unique_ptr<parallel_job> job = QuietJob(*fPool);
    for (std::size_t i = 0; i < fFilled; ++i) job->AddTask(std::make_shared<BufferDecompressor>(fBuffers[i].get(), fMethod));
    job->Start();
    job->Wait();
    if (job->GetState() != parallel_job::kDone) throw Formatting::Exception(kDecompressError);
}

void CompressedIStream::SelectBuffer(std::size_t index) {
    fCurrentIndex = index;
    fBuffers[index]->position = 0;
}

bool CompressedIStream::NextBuffer() {
    if (fCurrentIndex + 1 < fFilled) {
        SelectBuffer(fCurrentIndex + 1);
        return true;
    }
    // Fill loads over the buffers from index 0, so it may run only once the last filled one is
    // used up.
    if (!Fill()) return false;
    SelectBuffer(0);
    return true;
}

void CompressedIStream::ReadBytes(void* destination, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(destination);
    while (n != 0) {
        if (!HasBytesLeft()) {
            // What was left has already been copied by now: asking for 10 bytes with 4 left stores
            // 4 and then throws.
            if (!NextBuffer()) RaiseReadPastEnd();
            continue;
        }
        Buffer& buffer = *fBuffers[fCurrentIndex];
        const std::size_t k = std::min(n, buffer.expanded.size() - buffer.position);
        std::memcpy(out, buffer.expanded.data() + buffer.position, k);
        buffer.position += k;
        out += k;
        n -= k;
    }
}

bool CompressedIStream::AtEnd() { return !HasBytesLeft() && !NextBuffer(); }

std::uint64_t CompressedIStream::BytesAvailable() {
    std::uint64_t left = 0;
    for (std::size_t i = fCurrentIndex; i < fFilled; ++i) left += fBuffers[i]->expanded.size() - fBuffers[i]->position;
    // After the terminator, what the stream beneath still holds is not part of this stream and
    // must not count.
    if (fEnd) return left;
    const std::uint64_t beneath = fBeneath->BytesAvailable(), ratio = ExpansionBound(fMethod);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    // Dividing first keeps the product and sum from overflowing. For LZJB with 100 bytes loaded
    // and 50 beneath, the answer is 100 + 50 * 32 = 1700.
    return beneath > (most - left) / ratio ? most : left + beneath * ratio;
}

void CompressedIStream::RaiseReadPastEnd() { throw Formatting::Exception(kPastEndError); }

void CompressedIStream::SetAttribute(const std::string& name, const std::string& value) { fBeneath->SetAttribute(name, value); }

std::string CompressedIStream::GetAttribute(const std::string& name) const { return fBeneath->GetAttribute(name); }
