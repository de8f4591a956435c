#pragma once
// Typed persist streams over a PersistMemIOBuffer the caller owns (it must outlive the stream).

#include "runtime/persist/PersistStream.h"

// Appends every write to the buffer's bytes (after what it already holds); on destruction the
// buffer's storage is trimmed to exactly the bytes held.
class PersistMemOStream : public PersistOStream {
public:
    explicit PersistMemOStream(PersistMemIOBuffer& buffer) : fBuffer(&buffer) {}
    ~PersistMemOStream() override;
    void WriteBytes(const void* data, std::size_t n) override;

private:
    PersistMemIOBuffer* fBuffer;
};

// Reads the buffer from its first byte to its size; the buffer must not change meanwhile. A read
// beyond the end throws Formatting::Exception "Read past end of memory stream" and consumes
// nothing.
class PersistMemIStream : public PersistIStream {
public:
    explicit PersistMemIStream(const PersistMemIOBuffer& buffer) {
        fNext = buffer.fData;
        fLimit = buffer.fData + buffer.fSize;
    }
    void ReadBytes(void* destination, std::size_t n) override;
    bool AtEnd() override { return fNext >= fLimit; }
    std::uint64_t BytesAvailable() override { return static_cast<std::uint64_t>(fLimit - fNext); }
    [[noreturn]] void RaiseReadPastEnd() override;
};
