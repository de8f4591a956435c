/*
 * Presents part of an archive file as a file of its own, once for reading and once for appending.
 * The reading side keeps its own position and moves the shared file before each read, so several
 * views can take turns. The appending side keeps no position: it translates between the sub-file's
 * start and the shared file's size and position. Its sub-file must therefore be the last thing in
 * the file, and nothing else may move the file between its operations.
 */
#include "runtime/archive/ArchiveFile.h"

#include "runtime/formatting/Formatting.h"

namespace ArchiveFile {

// --- SubFileReader --------------------------------------------------------------------------

SubFileReader::SubFileReader(std::shared_ptr<File::IFileAccess> file, std::uint64_t start, std::uint64_t length)
    : fFile(std::move(file)), fStart(start), fLength(length) {}

UTF8String SubFileReader::GetName() const { return fFile->GetName(); }

void SubFileReader::SetSize(std::uint64_t) { Formatting::ThrowException("Archive subfile is read only"); }
void SubFileReader::Write(const void*, std::uint64_t) { Formatting::ThrowException("Archive subfile is read only"); }

// Offsets are added as unsigned values, where a negative one wraps round to a subtraction: with
// length 12, kSeekEnd and -1 give 11. A seek before the start gives a huge position, which Read
// refuses for any count but 0.
void SubFileReader::SetPointer(std::int32_t origin, std::int64_t offset) {
    const auto delta = static_cast<std::uint64_t>(offset);
    switch (origin) {
        case File::kSeekBegin: fPosition = delta; break;
        case File::kSeekEnd: fPosition = fLength + delta; break;
        case File::kSeekCurrent: fPosition += delta; break;
        default: break;
    }
}

void SubFileReader::Read(void* destination, std::uint64_t count) {
    if (count == 0) return;
    // Comparing with the bytes that remain keeps a huge count from wrapping a sum past the check,
    // and the first test keeps that subtraction from going below zero.
    if (fPosition >= fLength || count > fLength - fPosition) Formatting::ThrowException("Read past end of archive subfile");
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fStart + fPosition));
    fFile->Read(destination, count);
    fPosition += count;
}

// --- SubFileAppender ------------------------------------------------------------------------

SubFileAppender::SubFileAppender(std::shared_ptr<File::IFileAccess> file, std::uint64_t start)
    : fFile(std::move(file)), fStart(start) {
    fFile->SetSize(fStart);
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(fStart));
}

void SubFileAppender::CheckNotStale() const {
    if (fStale) Formatting::ThrowException("Stale archve subfile access");
}

UTF8String SubFileAppender::GetName() const {
    CheckNotStale();
    return fFile->GetName();
}

std::uint64_t SubFileAppender::GetSize() {
    CheckNotStale();
    return fFile->GetSize() - fStart;
}

std::uint64_t SubFileAppender::GetPointer() {
    CheckNotStale();
    return fFile->GetPointer() - fStart;
}

void SubFileAppender::SetSize(std::uint64_t size) {
    CheckNotStale();
    fFile->SetSize(size + fStart);
}

void SubFileAppender::SetPointer(std::int32_t origin, std::int64_t offset) {
    CheckNotStale();
    std::int64_t base = 0;
    switch (origin) {
        case File::kSeekBegin: base = static_cast<std::int64_t>(fStart); break;
        // The sub-file ends where the archive file ends, so its end needs no record of its own.
        case File::kSeekEnd: base = static_cast<std::int64_t>(fFile->GetSize()); break;
        case File::kSeekCurrent: base = static_cast<std::int64_t>(fFile->GetPointer()); break;
        default: Formatting::ThrowException("Invalid archive subfile seek");
    }
    std::int64_t target = 0;
    // A target equal to fStart is allowed, and one beyond the end is passed on to the underlying
    // file.
    if (__builtin_add_overflow(base, offset, &target) || target < static_cast<std::int64_t>(fStart))
        Formatting::ThrowException("Invalid archive subfile seek");
    fFile->SetPointer(File::kSeekBegin, target);
}

void SubFileAppender::Read(void* destination, std::uint64_t count) {
    CheckNotStale();
    fFile->Read(destination, count);
}

void SubFileAppender::Write(const void* source, std::uint64_t count) {
    CheckNotStale();
    fFile->Write(source, count);
}

}  // namespace ArchiveFile
