#pragma once
// The byte streams through which the raster format library reads and writes the application's
// images: a read-write stream over a file, and a read-only stream over a block of memory. No
// exception leaves them: failures of the file become a size of 0, an unchanged position, or a
// read or write count of 0, which is how the library's readers and writers see failure.
// An adapter is used by one thread at a time: the one that drives the reader or writer on it.

#include "runtime/files/FileAccess.h"

#include "LumRasterFormat/IVirtualIO.h"

#include <cstdint>
#include <memory>
#include <optional>

// Over a file held by shared pointer, which closes when the adapter and every other holder are
// gone. Readers hold the adapter by shared pointer for as long as they read through it.
class LumRasterFormatIOAdapter final : public LumRasterFormat::IVirtualIO {
public:
    explicit LumRasterFormatIOAdapter(std::shared_ptr<File::IFileAccess> file) noexcept : fFile(std::move(file)) {}

    // The file's length, asked once and then remembered until the next Write; 0 (remembered
    // too) when the file cannot tell it.
    std::uint64_t Size() override;
    // whence 0 from the beginning, 1 from the current position, 2 from the end, any other value
    // from the beginning; for 1 and 2 the offset is a signed distance in two's complement.
    // Returns the position after the attempt (a failed move leaves it where it was), or
    // 2^64 - 1, a position no seek reaches, when the file cannot report it.
    std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) override;
    // Reads up to the end of the file: the count is shortened to the bytes between the position
    // and Size, and 0 comes back at or past the end and on failure.
    std::uint64_t Read(void* buffer, std::uint64_t count) override;
    // Writes all count bytes and returns count, or 0 on failure. On a thread whose cancel flag
    // is set it writes nothing and returns 0, so the writer fails and the export ends; the flag
    // stays set for the export code to notice.
    std::uint64_t Write(const void* buffer, std::uint64_t count) override;

    // A header claim that a reader factory refused, as it told it (the last one told), with the
    // file's size at that moment; ImageClaims turns it into the message naming the file.
    struct Refusal {
        std::uint64_t width = 0, height = 0, leastBytes = 0, fileBytes = 0;
        std::int32_t verdict = 0;
    };
    void ImageClaimRefused(std::uint64_t width, std::uint64_t height, std::uint64_t leastBytes,
                           std::int32_t verdict) override {
        fRefusal = Refusal{width, height, leastBytes, Size(), verdict};
    }
    const std::optional<Refusal>& RefusedClaim() const noexcept { return fRefusal; }

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::optional<Refusal> fRefusal;
    bool fSizeKnown = false;
    std::uint64_t fSize = 0;
};

// Over `length` bytes at `data`, which the caller keeps alive and unchanged while the adapter
// is used. Writes are refused.
class LumRasterFormatIOMemAdapter final : public LumRasterFormat::IVirtualIO {
public:
    LumRasterFormatIOMemAdapter(const void* data, std::uint64_t length) noexcept
        : fData(static_cast<const unsigned char*>(data)), fLength(length) {}

    std::uint64_t Size() override { return fLength; }
    // whence 0: offset; 1: position + offset; 2: length + offset (modulo 2^64); any other value
    // as 0. Positions are not limited to the block.
    std::uint64_t Seek(std::uint64_t offset, std::int32_t whence) override;
    // min(count, length - position) bytes, 0 at or beyond the end.
    std::uint64_t Read(void* buffer, std::uint64_t count) override;
    // Always 0; the block is never changed.
    std::uint64_t Write(const void* buffer, std::uint64_t count) override;

private:
    const unsigned char* fData;
    std::uint64_t fLength;
    std::uint64_t fPosition = 0;
};
