#include "imaging/adapters/LumRasterFormatIOAdapter.h"

#include "runtime/threads/Cancellation.h"

#include <cstring>
#include <exception>
#include <limits>

std::uint64_t LumRasterFormatIOAdapter::Size() {
    if (!fSizeKnown) {
        try {
            fSize = fFile->GetSize();
        } catch (const std::exception&) {
            fSize = 0;
        }
        fSizeKnown = true;
    }
    return fSize;
}

std::uint64_t LumRasterFormatIOAdapter::Seek(std::uint64_t offset, std::int32_t whence) {
    // The file layer numbers its origins begin 0, end 1, current 2.
    std::int32_t origin = File::kSeekBegin;
    if (whence == 1) origin = File::kSeekCurrent;
    else if (whence == 2) origin = File::kSeekEnd;
    try {
        fFile->SetPointer(origin, static_cast<std::int64_t>(offset));
    } catch (const std::exception&) {
        // The position stays; the caller sees that it did not get where it asked.
    }
    try {
        return fFile->GetPointer();
    } catch (const std::exception&) {
        return std::numeric_limits<std::uint64_t>::max();
    }
}

std::uint64_t LumRasterFormatIOAdapter::Read(void* buffer, std::uint64_t count) {
    try {
        const std::uint64_t size = Size();
        const std::uint64_t position = fFile->GetPointer();
        if (position >= size) return 0;
        // The file's own Read fails on a short read; the clamp makes the end a short count.
        if (count > size - position) count = size - position;
        fFile->Read(buffer, count);
        return count;
    } catch (const std::exception&) {
        return 0;
    }
}

std::uint64_t LumRasterFormatIOAdapter::Write(const void* buffer, std::uint64_t count) {
    // Read, not checked: the flag is left for the export code, and nothing is thrown through
    // the library.
    if (CancelRequested()) return 0;
    fSizeKnown = false;
    try {
        fFile->Write(buffer, count);
        return count;
    } catch (const std::exception&) {
        return 0;
    }
}

std::uint64_t LumRasterFormatIOMemAdapter::Seek(std::uint64_t offset, std::int32_t whence) {
    if (whence == 1) fPosition += offset;
    else if (whence == 2) fPosition = fLength + offset;
    else fPosition = offset;
    return fPosition;
}

std::uint64_t LumRasterFormatIOMemAdapter::Read(void* buffer, std::uint64_t count) {
    if (fPosition >= fLength) return 0;
    const std::uint64_t available = fLength - fPosition;
    const std::uint64_t n = count < available ? count : available;
    std::memcpy(buffer, fData + fPosition, n);
    fPosition += n;
    return n;
}

std::uint64_t LumRasterFormatIOMemAdapter::Write(const void*, std::uint64_t) { return 0; }
