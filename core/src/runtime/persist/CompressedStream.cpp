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

}  // namespace CompressedStreams

namespace {

using namespace CompressedStreams;

constexpr const char* kCompressError = "Error while compressing stream";
constexpr const char* kDecompressError = "Error while decompressing stream - file may be have been damaged";
constexpr const char* kPastEndError = "CompressedIStream read past end of stream";

unsigned WorkersOrDefault(unsigned workers) { return workers != 0 ? workers : DefaultWorkerCount(); }

// The most stored bytes a block of n bytes takes with `method`; 0 for an unknown method, whose
// blocks no writer makes.
std::uint64_t StoredBound(std::uint8_t method, std::uint32_t n) {
    switch (method) {
    case kMethodLZJB: return LZJB::BlockBound(n);
    case kMethodZlib: return compressBound(n);
    default: return 0;
    }
}

// The most bytes one stored byte can expand to with `method` (an LZJB group of eight longest
// matches is 17 bytes for 528; zlib's deflate expands at most 1032 to 1).
std::uint64_t ExpansionBound(std::uint8_t method) { return method == kMethodLZJB ? 32 : 1032; }

}  // namespace

// ---- writer ----

struct CompressedOStream::Buffer {
    std::vector<std::uint8_t> gathered;
    std::vector<std::uint8_t> compressed;
};

namespace {

// Compresses one buffer; any failure ends the job as not done.
class BufferCompressor final : public task_base {
public:
    BufferCompressor(CompressedOStream::Buffer* buffer, int method) : fBuffer(buffer), fMethod(method) {}

protected:
    void run() override {
        auto& [gathered, compressed] = *fBuffer;
        switch (fMethod) {
        case kMethodZlib: {
            uLongf length = compressBound(static_cast<uLong>(gathered.size()));
            compressed.resize(length);
            if (compress2(compressed.data(), &length, gathered.data(), static_cast<uLong>(gathered.size()),
                          Z_DEFAULT_COMPRESSION) != Z_OK)
                throw cancel_exception();
            compressed.resize(length);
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

CompressedOStream::CompressedOStream(PersistOStream& beneath, int method, unsigned workers)
    : fBeneath(&beneath), fMethod(method), fUncaughtAtStart(std::uncaught_exceptions()) {
    const unsigned count = WorkersOrDefault(workers);
    fPool = std::make_unique<thread_pool>(count);
    for (unsigned i = 0; i < count; ++i) {
        auto buffer = std::make_shared<Buffer>();
        buffer->gathered.reserve(kBlockSize);
        fBuffers.push_back(std::move(buffer));
    }
    SelectBuffer(0);
    if (fBeneath->fTyped) {
        const std::uint16_t tag = PersistTag::kCompressedStream;
        fBeneath->WriteBytes(&tag, sizeof tag);
    }
    fBeneath->WriteVersion(kVersion);
    fBeneath->WriteUInt8(static_cast<std::uint8_t>(method));
}

CompressedOStream::~CompressedOStream() {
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
            std::vector<std::uint8_t>& gathered = fCurrent->gathered;
            const std::size_t k = std::min(n, kBlockSize - gathered.size());
            gathered.insert(gathered.end(), bytes, bytes + k);
            bytes += k;
            n -= k;
            if (gathered.size() == kBlockSize) NextBuffer();
        }
    });
}

void CompressedOStream::SetAttribute(const std::string& name, const std::string& value) { fBeneath->SetAttribute(name, value); }

std::string CompressedOStream::GetAttribute(const std::string& name) const { return fBeneath->GetAttribute(name); }

void CompressedOStream::Close() {
    if (fClosed) return;
    fClosed = true;
    Guarded([&] {
        WriteBuffers(fCurrentIndex + (fCurrent->gathered.empty() ? 0 : 1));
        fBeneath->WriteUInt32(0);
    });
}

void CompressedOStream::SelectBuffer(std::size_t index) {
    fCurrentIndex = index;
    fCurrent = fBuffers[index];
    fCurrent->gathered.clear();
    fCurrent->compressed.clear();
}

void CompressedOStream::NextBuffer() {
    std::size_t next = fCurrentIndex + 1;
    if (next == fBuffers.size()) {
        WriteBuffers(next);
        next = 0;
    }
    SelectBuffer(next);
}

void CompressedOStream::CompressBuffers(std::size_t k) {
    if (k == 0) return;
    parallel_job job(*fPool);
    for (std::size_t i = 0; i < k; ++i) job.AddTask(std::make_shared<BufferCompressor>(fBuffers[i].get(), fMethod));
    job.Start();
    job.Wait();
    if (job.GetState() != parallel_job::kDone) throw Formatting::Exception(kCompressError);
}

void CompressedOStream::WriteBuffers(std::size_t k) {
    CompressBuffers(k);
    for (std::size_t i = 0; i < k; ++i) {
        const Buffer& buffer = *fBuffers[i];
        fBeneath->WriteUInt32(static_cast<std::uint32_t>(buffer.gathered.size()));
        fBeneath->WriteUInt32(static_cast<std::uint32_t>(buffer.compressed.size()));
        fBeneath->WriteBytes(buffer.compressed.data(), buffer.compressed.size());
    }
}

// ---- reader ----

struct CompressedIStream::Buffer {
    std::vector<std::uint8_t> expanded;
    std::size_t position = 0;
    std::vector<std::uint8_t> stored;
};

namespace {

// Expands one buffer; any failed check ends the job as not done.
class BufferDecompressor final : public task_base {
public:
    BufferDecompressor(CompressedIStream::Buffer* buffer, std::uint8_t method) : fBuffer(buffer), fMethod(method) {}

protected:
    void run() override {
        std::vector<std::uint8_t>& expanded = fBuffer->expanded;
        const std::vector<std::uint8_t>& stored = fBuffer->stored;
        switch (fMethod) {
        case kMethodZlib: {
            uLongf length = static_cast<uLongf>(expanded.size());
            if (uncompress(expanded.data(), &length, stored.data(), static_cast<uLong>(stored.size())) != Z_OK ||
                length != expanded.size())
                throw cancel_exception();
            return;
        }
        case kMethodLZJB:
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
    fBeneath->ReadUInt8(fMethod);
    const unsigned count = WorkersOrDefault(workers);
    fPool = std::make_unique<thread_pool>(count);
    for (unsigned i = 0; i < count; ++i) fBuffers.push_back(std::make_shared<Buffer>());
}

CompressedIStream::~CompressedIStream() = default;

bool CompressedIStream::HasBytesLeft() const noexcept {
    return fCurrentIndex < fFilled && fBuffers[fCurrentIndex]->position < fBuffers[fCurrentIndex]->expanded.size();
}

bool CompressedIStream::Fill() {
    if (fFailed) throw Formatting::Exception(kDecompressError);
    try {
        fFilled = 0;
        fCurrentIndex = 0;
        while (!fEnd && fFilled < fBuffers.size()) {
            std::uint32_t length = 0, storedLength = 0;
            fBeneath->ReadUInt32(length);
            if (length == 0) {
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
            ++fFilled;
        }
        if (fFilled == 0) return false;
        DecompressBuffers();
        return true;
    } catch (...) {
        fFilled = 0;
        fFailed = true;
        throw;
    }
}

void CompressedIStream::DecompressBuffers() {
    parallel_job job(*fPool);
    for (std::size_t i = 0; i < fFilled; ++i) job.AddTask(std::make_shared<BufferDecompressor>(fBuffers[i].get(), fMethod));
    job.Start();
    job.Wait();
    if (job.GetState() != parallel_job::kDone) throw Formatting::Exception(kDecompressError);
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
    if (!Fill()) return false;
    SelectBuffer(0);
    return true;
}

void CompressedIStream::ReadBytes(void* destination, std::size_t n) {
    auto* out = static_cast<std::uint8_t*>(destination);
    while (n != 0) {
        if (!HasBytesLeft()) {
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
    if (fEnd) return left;
    const std::uint64_t beneath = fBeneath->BytesAvailable(), ratio = ExpansionBound(fMethod);
    const std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
    return beneath > (most - left) / ratio ? most : left + beneath * ratio;
}

void CompressedIStream::RaiseReadPastEnd() { throw Formatting::Exception(kPastEndError); }

void CompressedIStream::SetAttribute(const std::string& name, const std::string& value) { fBeneath->SetAttribute(name, value); }

std::string CompressedIStream::GetAttribute(const std::string& name) const { return fBeneath->GetAttribute(name); }
