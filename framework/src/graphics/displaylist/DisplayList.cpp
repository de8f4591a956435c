#include "graphics/displaylist/DisplayList.h"

#include "graphics/displaylist/PathIndex.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/files/Folders.h"
#include "runtime/formatting/Formatting.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace {

// Copies exactly `count` bytes, at most 64 KiB at a time.
void CopyBytes(PersistIStream& in, PersistOStream& out, std::uint64_t count) {
    constexpr std::uint64_t kPiece = 65536;
    std::vector<std::uint8_t> scratch(static_cast<std::size_t>(std::min(kPiece, count)));
    while (count > 0) {
        const auto n = static_cast<std::size_t>(std::min(kPiece, count));
        in.ReadBytes(scratch.data(), n);
        out.WriteBytes(scratch.data(), n);
        count -= n;
    }
}

}  // namespace

DisplayListReadStream::DisplayListReadStream(std::shared_ptr<File::Win32FileAccess> file, std::uint64_t size)
    : fFile(std::move(file)), fSize(size), fBuffer(static_cast<std::size_t>(std::min<std::uint64_t>(size, kBufferSize))) {}

void DisplayListReadStream::ReadBytes(void* destination, std::size_t n) {
    if (n > BytesAvailable()) RaiseReadPastEnd();
    auto* out = static_cast<std::uint8_t*>(destination);
    const auto buffered = std::min(n, static_cast<std::size_t>(fLimit - fNext));
    if (buffered > 0) {
        std::memcpy(out, fNext, buffered);
        fNext += buffered;
        out += buffered;
        n -= buffered;
    }
    if (n == 0) return;
    if (n >= fBuffer.size()) {  // large pieces go straight from the file
        fFile->ReadAt(fOffset, out, n);
        fOffset += n;
        return;
    }
    const auto amount = static_cast<std::size_t>(std::min<std::uint64_t>(fBuffer.size(), fSize - fOffset));
    fFile->ReadAt(fOffset, fBuffer.data(), amount);
    fOffset += amount;
    std::memcpy(out, fBuffer.data(), n);
    fNext = fBuffer.data() + n;
    fLimit = fBuffer.data() + amount;
}

void DisplayListReadStream::RaiseReadPastEnd() { throw Formatting::Exception("Read past end of memory stream"); }

void DisplayListReadStream::SkipTo(std::uint64_t position) noexcept {
    // Never back, never beyond the end.
    position = std::clamp(position, Position(), fSize);
    const std::uint64_t ahead = position - Position();
    if (ahead <= static_cast<std::uint64_t>(fLimit - fNext)) {
        fNext += ahead;
        return;
    }
    // Beyond the buffer: the next read fills it from the new position.
    fNext = fLimit;
    fOffset = position;
}

DisplayList::DisplayList() : fFile(File::CreateAnonymousTempFile(UTF8String(), UTF8String("lumtmp"))) {}

DisplayList::~DisplayList() {
    // Waits for whoever is inside an operation on another thread.
    std::lock_guard lock(fLock);
}

std::shared_ptr<PersistOStream> DisplayList::AcquireWriteStream() {
    std::lock_guard lock(fLock);
    if (fWriteStream) throw std::runtime_error("You may not acquire multiple outstanding DisplayList write streams");
    if (!fReadStreams.empty())
        throw std::runtime_error("You may not acquire a DisplayList write stream while there are outstanding read streams");
    fFile->SetPointer(File::kSeekEnd, 0);
    fPathIndex.reset();
    ++fGeneration;
    fWriteStream = std::make_shared<PersistFileOStream>(fFile, false);
    return fWriteStream;
}

void DisplayList::ReleaseWriteStream(std::shared_ptr<PersistOStream> stream) noexcept {
    {
        std::lock_guard lock(fLock);
        if (fWriteStream) {
            // The bytes go into the file before the list counts as idle: a reader that gets in
            // next must find them there, and must not have the file's position moved under it.
            try {
                fWriteStream->Flush();
            } catch (const cancel_exception&) {
                fWriteStream->Discard();
            } catch (const std::exception& e) {
                ErrorMessages::ReportException(e);
                fWriteStream->Discard();
            }
        }
        fWriteStream.reset();
    }
    stream.reset();
}

std::shared_ptr<PersistIStream> DisplayList::AcquireReadStream() {
    std::lock_guard lock(fLock);
    if (fWriteStream)
        throw std::runtime_error("You may not acquire a DisplayList read stream while there is an outstanding write stream");
    auto stream = std::make_shared<DisplayListReadStream>(fFile, fFile->GetSize());
    fReadStreams.insert(stream);
    return stream;
}

void DisplayList::ReleaseReadStream(std::shared_ptr<PersistIStream> stream) noexcept {
    {
        std::lock_guard lock(fLock);
        fReadStreams.erase(stream);
    }
    stream.reset();
}

std::shared_ptr<const DisplayListPathIndex> DisplayList::PathIndex() {
    std::lock_guard making(fIndexLock);
    std::shared_ptr<DisplayListReadStream> stream;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(fLock);
        if (fPathIndex) return fPathIndex;
        if (fWriteStream)
            throw std::runtime_error("You may not acquire a DisplayList read stream while there is an outstanding write stream");
        stream = std::make_shared<DisplayListReadStream>(fFile, fFile->GetSize());
        fReadStreams.insert(stream);
        generation = fGeneration;
    }
    // Made outside the list's lock; no writer can come while the stream is out.
    std::shared_ptr<DisplayListPathIndex> index;
    try {
        index = MakePathIndex(*stream);
    } catch (...) {
        ReleaseReadStream(std::move(stream));
        throw;
    }
    ReleaseReadStream(std::move(stream));
    index->list = this;
    index->generation = generation;
    // A writer that came since has made it stale: it is not kept.
    std::lock_guard lock(fLock);
    if (generation == fGeneration) fPathIndex = index;
    return index;
}

bool DisplayList::IsIndexedBy(const DisplayListPathIndex& index) {
    std::lock_guard lock(fLock);
    return index.list == this && index.generation == fGeneration;
}

void DisplayList::Save(PersistOStream& out) {
    std::lock_guard lock(fLock);
    if (fWriteStream) throw std::runtime_error("You may not save a DisplayList while there is an outstanding write stream");
    const std::uint64_t size = fFile->GetSize();
    PersistFileIStream in(fFile, false);
    out.WriteTypeTag(PersistTag::kDisplayList);
    out.WriteVersion(kPersistVersion);
    out.WriteUInt64(size);
    CopyBytes(in, out, size);
}

void DisplayList::Load(PersistIStream& in) {
    std::lock_guard lock(fLock);
    if (fWriteStream)
        throw std::runtime_error("You may not (re)initialize a DisplayList while there is an outstanding write stream");
    if (!fReadStreams.empty())
        throw std::runtime_error("You may not (re)initialize a DisplayList while there are outstanding reads streams");
    fPathIndex.reset();
    ++fGeneration;
    PersistFileOStream out(fFile, true);
    try {
        in.ExpectTypeTag(PersistTag::kDisplayList);
        if (const PersistObjectVersion version = in.ReadVersion(); version != kPersistVersion)
            PersistIStream::RaiseUnexpectedVersion(version);
        std::uint64_t length = 0;
        in.ReadUInt64(length);
        // A damaged length is refused before anything is copied.
        if (length > in.BytesAvailable()) in.RaiseReadPastEnd();
        CopyBytes(in, out, length);
        out.Flush();
    } catch (...) {
        // What was copied stays (the earlier content is gone either way); the error is the
        // caller's, so the stream must not report it again when it closes.
        try {
            out.Flush();
        } catch (...) {
        }
        out.Discard();
        throw;
    }
}
