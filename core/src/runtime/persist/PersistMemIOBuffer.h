#pragma once
// The byte buffer that memory streams fill and read, and in which preference values, display
// lists and snapshots keep their persisted bytes. fData and fSize always describe fBytes.

#include <cstdint>
#include <vector>

class PersistMemIOBuffer {
public:
    PersistMemIOBuffer() = default;
    // A copy of the bytes [first, last).
    PersistMemIOBuffer(const void* first, const void* last)
        : fBytes(static_cast<const std::uint8_t*>(first), static_cast<const std::uint8_t*>(last)) { Sync(); }
    PersistMemIOBuffer(const PersistMemIOBuffer& other) : fBytes(other.fBytes) { Sync(); }
    PersistMemIOBuffer& operator=(const PersistMemIOBuffer& other) {
        if (this != &other) {
            fBytes = other.fBytes;
            Sync();
        }
        return *this;
    }
    PersistMemIOBuffer(PersistMemIOBuffer&& other) noexcept : fBytes(std::move(other.fBytes)) {
        Sync();
        other.Sync();
    }
    PersistMemIOBuffer& operator=(PersistMemIOBuffer&& other) noexcept {
        fBytes = std::move(other.fBytes);
        Sync();
        other.Sync();
        return *this;
    }

    void Reserve(std::size_t capacity) {
        fBytes.reserve(capacity);
        Sync();
    }
    // Re-derives fData (null when empty) and fSize from fBytes after any change of fBytes.
    void Sync() noexcept {
        fData = fBytes.empty() ? nullptr : fBytes.data();
        fSize = fBytes.size();
    }

    friend bool operator==(const PersistMemIOBuffer& a, const PersistMemIOBuffer& b) noexcept {
        return a.fBytes == b.fBytes;
    }

    std::vector<std::uint8_t> fBytes;
    const std::uint8_t* fData = nullptr;
    std::uint64_t fSize = 0;
};
