#pragma once
// Typed persist streams over a file, through a 64 KiB buffer. The caller opens the file and may
// keep using it after the stream is gone; nobody else may move the file's position meanwhile.

#include "runtime/files/FileAccess.h"
#include "runtime/persist/PersistStream.h"

#include <memory>
#include <optional>
#include <vector>

class PersistFileOStream : public PersistOStream {
public:
    static constexpr std::size_t kBufferSize = 65536;

    // With `truncate` the file is emptied and written from its start; otherwise writing continues
    // at the file's current position.
    PersistFileOStream(std::shared_ptr<File::IFileAccess> file, bool truncate);
    // Flushes; a failure is reported to the error queue (cancellation silently), never thrown.
    // Callers that must know that every byte arrived call Flush themselves first.
    ~PersistFileOStream() override;

    void WriteBytes(const void* data, std::size_t n) override;
    // Writes the buffered bytes; on failure they stay buffered and the error passes on.
    void Flush();
    // Drops the buffered bytes, so that the destructor writes (and reports) nothing: for a writer
    // that gives the file up after a failure it reports itself.
    void Discard() noexcept { fBuffered = 0; }

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::vector<std::uint8_t> fBuffer;
    std::size_t fBuffered = 0;
};

class PersistFileIStream : public PersistIStream {
public:
    static constexpr std::size_t kBufferSize = 65536;

    // Reads the whole file from its first byte. With `showProgress` a progress level over the
    // file's length is open for the stream's lifetime (destroy it on the same thread).
    PersistFileIStream(std::shared_ptr<File::IFileAccess> file, bool showProgress);
    ~PersistFileIStream() override;

    // Past the end: the file's end-of-file error (File::Exception 38).
    void ReadBytes(void* destination, std::size_t n) override;
    bool AtEnd() override { return fPosition >= fValid && fUnread == 0; }
    std::uint64_t BytesAvailable() override { return (fValid - fPosition) + fUnread; }
    [[noreturn]] void RaiseReadPastEnd() override;

private:
    std::shared_ptr<File::IFileAccess> fFile;
    std::vector<std::uint8_t> fBuffer;
    std::size_t fValid = 0;
    std::size_t fPosition = 0;
    std::uint64_t fFileSize = 0;
    std::uint64_t fUnread = 0;
    std::optional<int> fProgressMarker;
};
