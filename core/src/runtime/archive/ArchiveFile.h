#pragma once
// A container of named sub-files in one file, with the directory at its end:
//
//   0   signature (16 bytes)          16  archive type (16 bytes)
//   32  directory offset (64 bits)     40  reserved, 0 (64 bits)
//   48  the sub-files' bytes, one after another
//   directory: version 0 (8 bits), count (32 bits), per entry: name length (16 bits), name
//              bytes, offset (64 bits), length (64 bits)
//   the signature again as the last 16 bytes
//
// All integers little-endian. A sub-file is handed out as a File::IFileAccess of its own, so any
// reader or writer of files works on it. Failures are Formatting::Exception; errors of the
// underlying file pass through. One thread at a time uses an archive and its sub-files.

#include "runtime/files/FileAccess.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace ArchiveFile {

using ArchiveType = std::array<std::uint8_t, 16>;  // chosen by each kind of archive

constexpr std::array<std::uint8_t, 16> kSignature = {0xbc, 0x47, 0x96, 0x28, 0x4e, 0xe1, 0x41, 0x66,
                                                     0x80, 0xe1, 0x43, 0x2c, 0xbb, 0xcd, 0xbe, 0x52};

constexpr std::uint64_t kHeaderSize = 48;
constexpr std::uint64_t kSmallestArchive = 69;  // header, empty directory, trailing signature

struct Entry {
    std::string name;  // bytes, no terminator
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};

// One little-endian integer at the file's position.
std::uint32_t ReadUInt32(File::IFileAccess& file);
std::uint64_t ReadUInt64(File::IFileAccess& file);
void WriteUInt32(File::IFileAccess& file, std::uint32_t value);
void WriteUInt64(File::IFileAccess& file, std::uint64_t value);

class SubFileAppender;

// Writes an archive: construct, then per sub-file AddSubFile, write, CloseAppender; then Finish.
// Destroying a writer writes nothing; without Finish the file is not a readable archive.
class Writer {
public:
    // Empties `file` and writes the header (directory offset 0 until Finish).
    Writer(std::shared_ptr<File::IFileAccess> file, const ArchiveType& type);
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Starts sub-file `name` at the end of the archive. Throws "Cannot add unnamed subfile to
    // archive" or "Cannot add duplicate subfile names to archive".
    std::shared_ptr<File::IFileAccess> AddSubFile(const std::string& name);
    // Records the open sub-file's length (its final size, also when shortened) and makes its
    // appender stale. Nothing happens when no sub-file is open.
    void CloseAppender(std::shared_ptr<File::IFileAccess> subfile);
    // Closes an open sub-file as CloseAppender does, then writes the directory and the trailing
    // signature and fills in the directory offset. Throws "Archive subfile name too long" for a
    // name over 65535 bytes.
    void Finish();

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::shared_ptr<SubFileAppender> fCurrent;
    std::vector<Entry> fDirectory;
    std::set<std::string> fNames;
};

// Reads an archive of one archive type. A file that is not such an archive, or whose directory
// does not fit inside it, is not an error: the reader is just not readable.
class Reader {
public:
    // Checks the signatures and type and reads the directory. Throws "This version of Lumora is
    // too old to read the archive file" for a directory version other than 0.
    Reader(std::shared_ptr<File::IFileAccess> file, const ArchiveType& expected);
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool IsReadable() const noexcept { return fReadable; }

    // The directory; an unreadable reader has none (0 sub-files, every index out of range).
    std::uint32_t NumSubFiles() const noexcept { return static_cast<std::uint32_t>(fDirectory.size()); }
    // Out-of-range indexes throw "Archive subfile not found".
    std::string SubFileName(std::uint32_t index) const;
    std::uint64_t SubFileSize(std::uint32_t index) const;

    // Exact byte comparison; stores the index in `*index` when found and given. When a name is in
    // the directory twice, the later entry is found.
    bool FindSubFile(const std::string& name, std::uint32_t* index = nullptr) const;

    // A read-only view of one sub-file, sharing (and keeping alive) the archive file.
    std::shared_ptr<File::IFileAccess> OpenSubFile(std::uint32_t index) const;
    // Throws "Archive subfile \"<name>\" not found" for an unknown name.
    std::shared_ptr<File::IFileAccess> OpenSubFile(const std::string& name) const;

private:
    bool ReadDirectory();

    std::shared_ptr<File::IFileAccess> fFile;
    bool fReadable = false;
    std::vector<Entry> fDirectory;
    std::map<std::string, std::uint32_t> fNameIndex;
};

// One sub-file for reading. Seeks are not checked; a read beyond the length throws "Read past
// end of archive subfile"; SetSize and Write throw "Archive subfile is read only". Each read
// repositions the archive file, so several sub-files of one archive may be used in turn.
class SubFileReader : public File::IFileAccess {
public:
    SubFileReader(std::shared_ptr<File::IFileAccess> file, std::uint64_t start, std::uint64_t length);

    UTF8String GetName() const override;
    std::uint64_t GetSize() override { return fLength; }
    std::uint64_t GetPointer() override { return fPosition; }
    void SetSize(std::uint64_t size) override;
    void SetPointer(std::int32_t origin, std::int64_t offset) override;
    void Read(void* destination, std::uint64_t count) override;
    void Write(const void* source, std::uint64_t count) override;

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::uint64_t fStart;
    std::uint64_t fLength;
    std::uint64_t fPosition = 0;
};

// The sub-file being written: it works at the archive file's own position, from its start to the
// end of the archive file. A seek before the start throws "Invalid archive subfile seek". Once
// closed (stale), every operation throws "Stale archve subfile access".
class SubFileAppender : public File::IFileAccess {
public:
    // Cuts the archive file at `start` (normally its length already) and positions it there.
    SubFileAppender(std::shared_ptr<File::IFileAccess> file, std::uint64_t start);

    UTF8String GetName() const override;
    std::uint64_t GetSize() override;
    std::uint64_t GetPointer() override;
    void SetSize(std::uint64_t size) override;
    void SetPointer(std::int32_t origin, std::int64_t offset) override;
    void Read(void* destination, std::uint64_t count) override;
    void Write(const void* source, std::uint64_t count) override;

    void MakeStale() noexcept { fStale = true; }

private:
    void CheckNotStale() const;

    std::shared_ptr<File::IFileAccess> fFile;
    std::uint64_t fStart;
    bool fStale = false;
};

}  // namespace ArchiveFile
