/*
 * Lays an archive out from front to back: the constructor writes the header, each sub-file starts
 * at the current end of the file, and Finish appends the directory and goes back to store its
 * offset. The entries are kept in memory until then, and while fCurrent is set the last of them is
 * still open.
 */
#include "runtime/archive/ArchiveFile.h"

#include "runtime/formatting/Formatting.h"

namespace ArchiveFile {

Writer::Writer(std::shared_ptr<File::IFileAccess> file, const ArchiveType& type) : fFile(std::move(file)) {
    fFile->SetSize(0);
    fFile->SetPointer(File::kSeekBegin, 0);
    fFile->Write(kSignature.data(), kSignature.size());
    fFile->Write(type.data(), type.size());
    WriteUInt64(*fFile, 0);  // directory offset, filled in by Finish
    WriteUInt64(*fFile, 0);  // reserved
}

// The sub-file before must be closed by now, since CloseAppender alone records a length and works
// on the last entry.
std::shared_ptr<File::IFileAccess> Writer::AddSubFile(const std::string& name) {
    if (name.empty()) Formatting::ThrowException("Cannot add unnamed subfile to archive");
    if (!fNames.insert(name).second) Formatting::ThrowException("Cannot add duplicate subfile names to archive");
    const std::uint64_t start = fFile->GetSize();
    fDirectory.push_back({name, start, 0});
    fCurrent = std::make_shared<SubFileAppender>(fFile, start);
    return fCurrent;
}

void Writer::CloseAppender(std::shared_ptr<File::IFileAccess> /*subfile: released on return*/) {
    if (!fCurrent) return;
    Entry& last = fDirectory.back();
    // Measured from the file's size, so overwriting or shortening through the appender needs no
    // bookkeeping.
    last.length = fFile->GetSize() - last.offset;
    fCurrent->MakeStale();
    fCurrent.reset();
}

void Writer::Finish() {
    // A sub-file still open is closed properly, so that its length is not lost.
    if (fCurrent) CloseAppender(fCurrent);

    const std::uint64_t directoryOffset = fFile->GetSize();
    // The last seek in a sub-file may have left the position in the middle of its bytes.
    fFile->SetPointer(File::kSeekBegin, static_cast<std::int64_t>(directoryOffset));
    const std::uint8_t version = 0;
    fFile->Write(&version, 1);
    WriteUInt32(*fFile, static_cast<std::uint32_t>(fDirectory.size()));
    for (const Entry& entry : fDirectory) {
        if (entry.name.size() > 0xFFFF) Formatting::ThrowException("Archive subfile name too long");
        const std::uint8_t length[2] = {static_cast<std::uint8_t>(entry.name.size() & 0xFF),
                                        static_cast<std::uint8_t>(entry.name.size() >> 8)};
        fFile->Write(length, 2);
        fFile->Write(entry.name.data(), entry.name.size());
        WriteUInt64(*fFile, entry.offset);
        WriteUInt64(*fFile, entry.length);
    }
    fFile->Write(kSignature.data(), kSignature.size());
    fFile->SetPointer(File::kSeekBegin, 32);
    // Stored last: until this write the offset is 0, which Reader refuses as lying inside the
    // 48-byte header.
    WriteUInt64(*fFile, directoryOffset);
    fFile->SetPointer(File::kSeekEnd, 0);
}

}  // namespace ArchiveFile
