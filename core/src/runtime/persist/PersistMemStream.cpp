/*
 * Appends to and copies from a caller's byte buffer, syncing its pointer and size after each
 * change because the vector may move its storage.
 */
#include "runtime/persist/PersistMemStream.h"

#include "runtime/formatting/Formatting.h"

#include <cstring>

PersistMemOStream::~PersistMemOStream() {
    fBuffer->fBytes.shrink_to_fit();
    fBuffer->Sync();
}

void PersistMemOStream::WriteBytes(const void* data, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    fBuffer->fBytes.insert(fBuffer->fBytes.end(), bytes, bytes + n);
    fBuffer->Sync();
}

void PersistMemIStream::RaiseReadPastEnd() { throw Formatting::Exception("Read past end of memory stream"); }

void PersistMemIStream::ReadBytes(void* destination, std::size_t n) {
    // Comes first because an empty buffer's pointers are null, which memcpy must not be given even
    // for zero bytes.
    if (n == 0) return;
    if (n > static_cast<std::size_t>(fLimit - fNext)) RaiseReadPastEnd();
    std::memcpy(destination, fNext, n);
    fNext += n;
}
