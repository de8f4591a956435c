/*
 * Moves stream bytes to and from a file through a buffer, so that many small values cost few file
 * calls. The writer collects bytes until the buffer is full or Flush is called; the reader refills
 * when its buffer runs dry and counts down the bytes not yet taken from the file. Both let large
 * requests bypass the buffer, but only once it is empty, which keeps the bytes in order.
 */
#include "runtime/persist/PersistFileStream.h"

#include "runtime/errors/ErrorMessages.h"
#include "runtime/persist/Progress.h"
#include "runtime/threads/Cancellation.h"

#include <algorithm>
#include <cstring>

PersistFileOStream::PersistFileOStream(std::shared_ptr<File::IFileAccess> file, bool truncate)
    : fFile(std::move(file)), fBuffer(kBufferSize) {
    if (truncate) {
        fFile->SetSize(0);
        fFile->SetPointer(File::kSeekBegin, 0);
    }
}

PersistFileOStream::~PersistFileOStream() {
    // An exception leaving the destructor would end the program, hence the handlers for every
    // type.
    try {
        Flush();
    } catch (const cancel_exception&) {
    } catch (const std::exception& e) {
        ErrorMessages::ReportException(e);
    } catch (...) {
        ErrorMessages::ReportUnknownException();
    }
}

void PersistFileOStream::WriteBytes(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (n > 0) {
        if (fBuffered == 0 && n >= kBufferSize) {
            fFile->Write(bytes, n);
            return;
        }
        // With 100 bytes buffered, a write of 70000 copies 65436, flushes, and buffers the last
        // 4564.
        const std::size_t take = std::min(kBufferSize - fBuffered, n);
        std::memcpy(fBuffer.data() + fBuffered, bytes, take);
        fBuffered += take;
        bytes += take;
        n -= take;
        if (fBuffered == kBufferSize) Flush();
    }
}

void PersistFileOStream::Flush() {
    if (fBuffered == 0) return;
    fFile->Write(fBuffer.data(), fBuffered);
    fBuffered = 0;
}

PersistFileIStream::PersistFileIStream(std::shared_ptr<File::IFileAccess> file, bool showProgress)
    : fFile(std::move(file)), fBuffer(kBufferSize) {
    fFileSize = fFile->GetSize();
    fUnread = fFileSize;
    fFile->SetPointer(File::kSeekBegin, 0);
    // Pushed last, because a constructor that throws runs no destructor, and a level opened
    // earlier would then never be popped.
    if (showProgress) fProgressMarker = Progress::Push(0, static_cast<double>(fFileSize), UTF8String());
}

PersistFileIStream::~PersistFileIStream() {
    if (fProgressMarker) Progress::Pop();
}

void PersistFileIStream::RaiseReadPastEnd() { throw File::Exception(File::kErrorEndOfFile); }

void PersistFileIStream::ReadBytes(void* destination, std::size_t n) {
    if (n == 0) return;
    auto* out = static_cast<std::uint8_t*>(destination);
    for (;;) {
        if (fPosition >= fValid) {
            if (fProgressMarker) {
                if (Progress::Range* level = Progress::Innermost()) {
                    // Progress moves when the buffer runs dry, not on each read, and counts the
                    // bytes taken from the file so far.
                    level->currentLow = static_cast<double>(fFileSize - fUnread);
                    level->currentHigh = static_cast<double>(fFileSize);
                }
                Progress::Update(false);
            }
            if (n >= kBufferSize) break;  // large requests go straight to the file
            // With nothing left the file's own short-read error ends the read.
            const std::size_t amount = fUnread == 0 ? kBufferSize : static_cast<std::size_t>(std::min<std::uint64_t>(kBufferSize, fUnread));
            fFile->Read(fBuffer.data(), amount);
            fUnread -= amount;
            fPosition = 0;
            fValid = amount;
        }
        const std::size_t take = std::min(fValid - fPosition, n);
        std::memcpy(out, fBuffer.data() + fPosition, take);
        fPosition += take;
        out += take;
        n -= take;
        if (n == 0) return;
    }
    fFile->Read(out, n);
    // The buffer stays empty after a direct read; the clamp keeps the unsigned count from wrapping
    // below 0.
    fUnread -= std::min<std::uint64_t>(fUnread, n);
}
