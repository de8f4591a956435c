/*
 * Validates an archive once, when the reader is constructed, and then answers lookups from memory.
 * The constructor checks size, signatures and type, lets ReadDirectory fill fDirectory and builds
 * the name index last, so a reader that stays unreadable has both empty. Names resolve through
 * FindSubFile to an index into fDirectory, and OpenSubFile turns that entry's offset and length
 * into a SubFileReader over the shared file.
 */
#include "runtime/archive/ArchiveFile.h"

#include "runtime/formatting/Formatting.h"

namespace ArchiveFile {
namespace {

// Moves the file on by 16 bytes whether or not they match; the constructor relies on this to check
// signature and type in a row.
bool ReadMatches(File::IFileAccess& file, const std::array<std::uint8_t, 16>& expected) {
    std::array<std::uint8_t, 16> bytes;
    file.Read(bytes.data(), bytes.size());
    return bytes == expected;
}

constexpr std::uint64_t kDirectoryHeadSize = 5;  // version and count
constexpr std::uint64_t kEntryFixedSize = 18;    // name length, offset, length

}  // namespace

Reader::Reader(std::shared_ptr<File::IFileAccess> file, const ArchiveType& expected) : fFile(std::move(file)) {
    // Comes before any read, so that the header and the trailing signature are there to be read:
    // 48 + 5 + 16 = 69 bytes.
    if (fFile->GetSize() < kSmallestArchive) return;
    fFile->SetPointer(File::kSeekBegin, 0);
    if (!ReadMatches(*fFile, kSignature) || !ReadMatches(*fFile, expected)) return;
    fFile->SetPointer(File::kSeekEnd, -16);
    if (!ReadMatches(*fFile, kSignature)) return;
    if (!ReadDirectory()) return;
    for (std::uint32_t i = 0; i < fDirectory.size(); ++i) fNameIndex[fDirectory[i].name] = i;
    fReadable = true;
}

// The directory is outside input: every count and length is checked against the bytes between
// the directory offset and the trailing signature before anything is allocated or read, and every
// sub-file must lie before the directory. Any mismatch makes the file unreadable.
bool Reader::ReadDirectory() {
    const std::uint64_t end = fFile->GetSize() - 16;  // where the trailing signature begins
    fFile->SetPointer(File::kSeekBegin, 32);
    const std::uint64_t directoryOffset = ReadUInt64(*fFile);
    ReadUInt64(*fFile);  // reserved
    // The offset is compared with `end` before the subtraction, which is unsigned and would wrap
    // for a larger offset.
    if (directoryOffset < kHeaderSize || directoryOffset > end || end - directoryOffset < kDirectoryHeadSize)
        return false;

    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(directoryOffset));
    std::uint8_t version = 0;
    fFile->Read(&version, 1);
    if (version != 0) Formatting::ThrowException("This version of Lumora is too old to read the archive file");
    const std::uint32_t count = ReadUInt32(*fFile);
    std::uint64_t left = end - directoryOffset - kDirectoryHeadSize;
    // Bounds the vector allocated below by the file's own size: with 40 bytes left, at most 2
    // entries pass.
    if (count > left / kEntryFixedSize) return false;

    std::vector<Entry> directory(count);
    for (Entry& entry : directory) {
        // Names already read may have used up bytes that the check of the count allowed for later
        // entries.
        if (left < kEntryFixedSize) return false;
        std::uint8_t lengthBytes[2];
        fFile->Read(lengthBytes, 2);
        const std::uint64_t nameLength = lengthBytes[0] | (std::uint64_t{lengthBytes[1]} << 8);
        if (left - kEntryFixedSize < nameLength) return false;
        left -= kEntryFixedSize + nameLength;
        entry.name.resize(nameLength);
        fFile->Read(entry.name.data(), nameLength);
        entry.offset = ReadUInt64(*fFile);
        entry.length = ReadUInt64(*fFile);
        // The length is compared with the room that remains, because the sum of offset and length
        // could wrap past 64 bits.
        if (entry.offset > directoryOffset || entry.length > directoryOffset - entry.offset) return false;
    }
    // The member is set only after every entry has passed, so a failure leaves it empty.
    fDirectory = std::move(directory);
    return true;
}

std::string Reader::SubFileName(std::uint32_t index) const {
    if (index >= fDirectory.size()) Formatting::ThrowException("Archive subfile not found");
    return fDirectory[index].name;
}

std::uint64_t Reader::SubFileSize(std::uint32_t index) const {
    if (index >= fDirectory.size()) Formatting::ThrowException("Archive subfile not found");
    return fDirectory[index].length;
}

bool Reader::FindSubFile(const std::string& name, std::uint32_t* index) const {
    const auto found = fNameIndex.find(name);
    if (found == fNameIndex.end()) return false;
    if (index) *index = found->second;
    return true;
}

std::shared_ptr<File::IFileAccess> Reader::OpenSubFile(std::uint32_t index) const {
    if (index >= fDirectory.size()) Formatting::ThrowException("Archive subfile not found");
    const Entry& entry = fDirectory[index];
    return std::make_shared<SubFileReader>(fFile, entry.offset, entry.length);
}

std::shared_ptr<File::IFileAccess> Reader::OpenSubFile(const std::string& name) const {
    std::uint32_t index = 0;
    if (!FindSubFile(name, &index)) throw Formatting::Exception(UTF8String("Archive subfile \"^1\" not found"), UTF8String(name));
    return OpenSubFile(index);
}

}  // namespace ArchiveFile
