#pragma once
// The one random-access file interface of the system and its two plain implementations: a file of
// the operating system and a read-only view of memory. Every implementation reports failure by
// throwing something derived from std::exception (File::Exception for system files).

#include "runtime/encoding/UTFString.h"
#include "runtime/files/FileException.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace File {

// Seek origins. Note the order: the end is 1 and the current position 2.
constexpr std::int32_t kSeekBegin = 0;
constexpr std::int32_t kSeekEnd = 1;
constexpr std::int32_t kSeekCurrent = 2;

// Open modes.
constexpr std::int32_t kRead = 0;       // existing file, read; others may read it too
constexpr std::int32_t kReadWrite = 1;  // existing file, read and write; nobody else may open it
constexpr std::int32_t kCreate = 2;     // created or emptied, read and write; nobody else may open it

class IFileAccess {
public:
    virtual ~IFileAccess() = default;
    virtual UTF8String GetName() const = 0;
    virtual std::uint64_t GetSize() = 0;     // current length in bytes
    virtual std::uint64_t GetPointer() = 0;  // current position from the first byte
    // Makes the file exactly `size` bytes long; the position is left at `size`.
    virtual void SetSize(std::uint64_t size) = 0;
    // Position becomes origin + offset; a position past the end takes effect at the next write.
    virtual void SetPointer(std::int32_t origin, std::int64_t offset) = 0;
    // Exactly `count` bytes or a failure; bytes read before a failure stay in the destination.
    virtual void Read(void* destination, std::uint64_t count) = 0;
    virtual void Write(const void* source, std::uint64_t count) = 0;

protected:
    IFileAccess() = default;
    IFileAccess(const IFileAccess&) = delete;
    IFileAccess& operator=(const IFileAccess&) = delete;
};

// A file of the operating system, unbuffered: every Read and Write is a system call at the file's
// own position. Share modes are kept with advisory locks: a second opening that the mode table
// forbids fails while the first is open.
class Win32FileAccess : public IFileAccess {
public:
    // Opens `name` in `mode` (kRead, kReadWrite, kCreate). A bad mode throws code 87 before
    // anything else; a name the system cannot take throws 123.
    Win32FileAccess(const UTF8String& name, std::int32_t mode);
    // Takes ownership of an open descriptor. With `deleteOnClose` the file is removed when this
    // object closes it, provided the name still denotes the same file.
    Win32FileAccess(int handle, const UTF8String& name, bool deleteOnClose = false);
    ~Win32FileAccess() override;

    UTF8String GetName() const override { return fName; }
    std::uint64_t GetSize() override;
    std::uint64_t GetPointer() override;
    void SetSize(std::uint64_t size) override;
    void SetPointer(std::int32_t origin, std::int64_t offset) override;
    void Read(void* destination, std::uint64_t count) override;
    void Write(const void* source, std::uint64_t count) override;

    // Writes the file's data through to the storage device; a failure throws.
    void FlushToDisk();
    // Exactly `count` bytes from `offset`, leaving the position alone: several threads may read
    // one file at once this way. Fewer bytes there throw Exception(kErrorEndOfFile).
    void ReadAt(std::uint64_t offset, void* destination, std::uint64_t count);
    // Exactly `count` bytes at `offset`, leaving the position alone (the file grows as a Write
    // past its end would): several threads may write distinct ranges at once.
    void WriteAt(std::uint64_t offset, const void* source, std::uint64_t count);
    // `count` pieces of `pieceBytes` bytes each, written back to back from `offset` as WriteAt
    // writes one range, in one system call where the system allows.
    void WritePiecesAt(std::uint64_t offset, const void* const* pieces, std::size_t count, std::size_t pieceBytes);

private:
    int fHandle = -1;
    UTF8String fName;
    bool fDeleteOnClose = false;
};

// A named, read-only view of memory the caller owns (it must outlive the view). Seeks are not
// range-checked; a read outside [begin, end) throws std::runtime_error("Read past end of file").
class ReadOnlyMemFile : public IFileAccess {
public:
    ReadOnlyMemFile(const void* begin, const void* end, const UTF8String& name);

    UTF8String GetName() const override { return fName; }
    std::uint64_t GetSize() override { return static_cast<std::uint64_t>(fEnd - fBegin); }
    std::uint64_t GetPointer() override { return static_cast<std::uint64_t>(fCurrent); }
    void SetSize(std::uint64_t size) override;  // always throws
    void SetPointer(std::int32_t origin, std::int64_t offset) override;
    void Read(void* destination, std::uint64_t count) override;
    void Write(const void* source, std::uint64_t count) override;  // always throws

private:
    const unsigned char* fBegin;
    const unsigned char* fEnd;
    UTF8String fName;
    // The next byte to read as an offset from fBegin, so that seeking anywhere is well defined.
    std::int64_t fCurrent = 0;
};

// Opens a system file (see Win32FileAccess).
std::shared_ptr<IFileAccess> Open(const UTF8String& name, std::int32_t mode);

// The whole file into `out` (bytes), through a 64 KiB buffer and one reservation.
void ReadAll(const UTF8String& name, std::string& out);
// Creates or empties the file and writes `bytes`.
void WriteAll(const UTF8String& name, const std::string& bytes);

// The system's form of a name: the bytes of valid UTF-8 without NUL characters; otherwise
// throws Exception(kErrorInvalidName).
const std::string& SystemName(const UTF8String& name);

}  // namespace File
