/*
 * Moves bytes to and from an operating-system descriptor or a block of memory behind one
 * interface, and builds the whole-file helpers on the descriptor side. Names pass through
 * SystemName before an open, and a failed platform call becomes an exception through
 * ThrowLastError. Read, Write and SetPointer share the descriptor's own position, while the At
 * methods carry their offset with them. The memory view keeps its position as a plain number that
 * is checked when bytes are read.
 */
#include "runtime/files/FileAccess.h"

#include "runtime/encoding/Encodings.h"
#include "runtime/errors/Assertion.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace File {
namespace {

// The system's count per call is limited; larger transfers go in pieces of this size.
constexpr std::uint64_t kMaxChunk = 1ull << 30;

[[noreturn]] void NotSupported() { throw std::runtime_error("Operation not supported on ReadOnlyMemFile"); }

}  // namespace

const std::string& SystemName(const UTF8String& name) {
    // The measuring pass is run for its verdict on the UTF-8; the unit count itself is not used.
    std::size_t units = 0;
    const char* first = name.s.data();
    if (name.s.find('\0') != std::string::npos ||
        Encodings::MeasureUTF8toUTF16(first, first + name.s.size(), units) != ConversionOk)
        throw Exception(kErrorInvalidName);
    // A reference into the argument, so it must not outlive `name`.
    return name.s;
}

// ---- Win32FileAccess ----

Win32FileAccess::Win32FileAccess(const UTF8String& name, std::int32_t mode) {
    platform::FileAccessMode how;
    switch (mode) {
        case kRead: how = platform::FileAccessMode::kReadShared; break;
        case kReadWrite: how = platform::FileAccessMode::kReadWriteExclusive; break;
        case kCreate: how = platform::FileAccessMode::kCreateExclusive; break;
        default: throw Exception(kErrorInvalidParameter);
    }
    const int fd = platform::OpenFile(SystemName(name), how);
    if (fd < 0) ThrowLastError();
    fHandle = fd;
    fName = name;
}

Win32FileAccess::Win32FileAccess(int handle, const UTF8String& name, bool deleteOnClose)
    : fHandle(handle), fName(name), fDeleteOnClose(deleteOnClose) {}

Win32FileAccess::~Win32FileAccess() {
    // Comparison and removal come before the close, because IsSameFile needs the open descriptor
    // to tell whether the name now denotes another file.
    if (fDeleteOnClose && platform::IsSameFile(fHandle, fName.s)) platform::RemoveFile(fName.s);
    platform::CloseFile(fHandle);
}

void Win32FileAccess::FlushToDisk() {
    if (!platform::SyncFile(fHandle)) ThrowLastError();
}

void Win32FileAccess::ReadAt(std::uint64_t offset, void* destination, std::uint64_t count) {
    auto* out = static_cast<unsigned char*>(destination);
    // A call may deliver less than asked, so the loop advances by what arrived: with 100 bytes
    // wanted and 60 delivered, the next round asks for 40 at offset + 60.
    while (count > 0) {
        const std::uint64_t chunk = std::min(count, kMaxChunk);
        const std::int64_t got = platform::ReadSomeAt(fHandle, out, chunk, offset);
        if (got < 0) ThrowLastError();
        if (got == 0) throw Exception(kErrorEndOfFile);
        out += got;
        offset += static_cast<std::uint64_t>(got);
        count -= static_cast<std::uint64_t>(got);
    }
}

void Win32FileAccess::WriteAt(std::uint64_t offset, const void* source, std::uint64_t count) {
    const auto* in = static_cast<const unsigned char*>(source);
    // WriteAllAt answers for the whole piece, so no partial count is followed here. 2.5 GiB goes
    // out as 1, 1 and 0.5 GiB, and a failure in a later piece leaves the earlier ones written.
    while (count > 0) {
        const std::uint64_t chunk = std::min(count, kMaxChunk);
        if (!platform::WriteAllAt(fHandle, in, chunk, offset)) ThrowLastError();
        in += chunk;
        offset += chunk;
        count -= chunk;
    }
}

void Win32FileAccess::WritePiecesAt(std::uint64_t offset, const void* const* pieces, std::size_t count,
                                    std::size_t pieceBytes) {
    if (!platform::WriteAllPiecesAt(fHandle, pieces, count, pieceBytes, offset)) ThrowLastError();
}

std::uint64_t Win32FileAccess::GetSize() {
    const std::int64_t length = platform::FileLength(fHandle);
    if (length < 0) ThrowLastError();
    return static_cast<std::uint64_t>(length);
}

std::uint64_t Win32FileAccess::GetPointer() {
    // Seeking by zero from the current position reports it without moving it.
    const std::int64_t position = platform::Seek(fHandle, 0, SEEK_CUR);
    if (position < 0) ThrowLastError();
    return static_cast<std::uint64_t>(position);
}

void Win32FileAccess::SetPointer(std::int32_t origin, std::int64_t offset) {
    // The origins cannot be passed straight through: kSeekEnd is 1 and kSeekCurrent 2, the reverse
    // of the usual SEEK_END and SEEK_CUR values.
    int whence;
    switch (origin) {
        case kSeekBegin: whence = SEEK_SET; break;
        case kSeekEnd: whence = SEEK_END; break;
        case kSeekCurrent: whence = SEEK_CUR; break;
        default: throw Exception(kErrorInvalidParameter);
    }
    if (platform::Seek(fHandle, offset, whence) < 0) ThrowLastError();
}

void Win32FileAccess::SetSize(std::uint64_t size) {
    // The seek takes a signed offset, and a larger size would turn negative in the cast.
    if (size > static_cast<std::uint64_t>(INT64_MAX)) throw Exception(kErrorInvalidParameter);
    SetPointer(kSeekBegin, static_cast<std::int64_t>(size));
    if (!platform::Truncate(fHandle, size)) ThrowLastError();
}

void Win32FileAccess::Read(void* destination, std::uint64_t count) {
    auto* out = static_cast<unsigned char*>(destination);
    while (count > 0) {
        const std::uint64_t chunk = std::min(count, kMaxChunk);
        // The position moves with each partial read, so a failure midway leaves it after the bytes
        // already received.
        std::uint64_t done = 0;
        while (done < chunk) {
            const std::int64_t got = platform::ReadSome(fHandle, out + done, chunk - done);
            if (got < 0) ThrowLastError();
            if (got == 0) throw Exception(kErrorEndOfFile);
            done += static_cast<std::uint64_t>(got);
        }
        out += chunk;
        count -= chunk;
    }
}

void Win32FileAccess::Write(const void* source, std::uint64_t count) {
    const auto* in = static_cast<const unsigned char*>(source);
    while (count > 0) {
        const std::uint64_t chunk = std::min(count, kMaxChunk);
        if (!platform::WriteAll(fHandle, in, chunk)) ThrowLastError();
        in += chunk;
        count -= chunk;
    }
}

// ---- ReadOnlyMemFile ----

ReadOnlyMemFile::ReadOnlyMemFile(const void* begin, const void* end, const UTF8String& name)
    : fBegin(static_cast<const unsigned char*>(begin)), fEnd(static_cast<const unsigned char*>(end)), fName(name) {
    LUM_ASSERT(fBegin <= fEnd);
}

void ReadOnlyMemFile::SetSize(std::uint64_t) { NotSupported(); }
void ReadOnlyMemFile::Write(const void*, std::uint64_t) { NotSupported(); }

void ReadOnlyMemFile::SetPointer(std::int32_t origin, std::int64_t offset) {
    // Wrapping arithmetic: an absurd seek lands somewhere outside the range and every read fails.
    auto add = [](std::int64_t a, std::int64_t b) {
        return static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + static_cast<std::uint64_t>(b));
    };
    switch (origin) {
        case kSeekBegin: fCurrent = offset; break;
        case kSeekEnd: fCurrent = add(fEnd - fBegin, offset); break;
        case kSeekCurrent: fCurrent = add(fCurrent, offset); break;
        // An unknown origin raises std::runtime_error here, not the File::Exception that
        // Win32FileAccess throws.
        default: NotSupported();
    }
}

void ReadOnlyMemFile::Read(void* destination, std::uint64_t count) {
    if (count == 0) return;
    const std::int64_t size = fEnd - fBegin;
    // The first two tests keep size - fCurrent positive, so the cast cannot wrap. With 10 bytes
    // and position 8, asking for 3 fails before anything is copied and the position stays at 8.
    if (fCurrent < 0 || fCurrent >= size || count > static_cast<std::uint64_t>(size - fCurrent))
        throw std::runtime_error("Read past end of file");
    std::memcpy(destination, fBegin + fCurrent, count);
    fCurrent += static_cast<std::int64_t>(count);
}

// ---- whole-file helpers ----

std::shared_ptr<IFileAccess> Open(const UTF8String& name, std::int32_t mode) {
    return std::make_shared<Win32FileAccess>(name, mode);
}

void ReadAll(const UTF8String& name, std::string& out) {
    constexpr std::uint64_t kBufferSize = 65536;
    Win32FileAccess file(name, kRead);
    std::vector<char> buffer(kBufferSize);
    // The length is taken once: bytes added later are not read, and a file that shrinks meanwhile
    // ends in kErrorEndOfFile. A size of 150000 is read as 65536, 65536 and 18928.
    const std::uint64_t size = file.GetSize();
    file.SetPointer(kSeekBegin, 0);
    out.clear();
    out.reserve(size);
    for (std::uint64_t done = 0; done < size;) {
        const std::uint64_t n = std::min(kBufferSize, size - done);
        file.Read(buffer.data(), n);
        out.append(buffer.data(), n);
        done += n;
    }
}

void WriteAll(const UTF8String& name, const std::string& bytes) {
    Win32FileAccess file(name, kCreate);
    file.Write(bytes.data(), bytes.size());
}

}  // namespace File
