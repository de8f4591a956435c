#pragma once
// The one general-purpose string hash of the system: the published lookup3 hash, little-endian
// variant, unchanged. Non-cryptographic. The value depends only on the bytes, never on the
// alignment of the pointer, and only bytes inside the given length are read. Only the low 32
// bits of the length enter the initial state; every byte is hashed.

#include <bit>
#include <cstdint>

namespace Hash {

// The final mix of lookup3 (rotations 14, 11, 25, 16, 4, 14, 24) on the state (a, b, c), in
// place; c is then the hash. For callers that hash a few words of their own.
inline void Lookup3Final(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) noexcept {
    c ^= b; c -= std::rotl(b, 14);
    a ^= c; a -= std::rotl(c, 11);
    b ^= a; b -= std::rotl(a, 25);
    c ^= b; c -= std::rotl(b, 16);
    a ^= c; a -= std::rotl(c, 4);
    b ^= a; b -= std::rotl(a, 14);
    c ^= b; c -= std::rotl(b, 24);
}

// 32-bit hash of `length` bytes with initial value 0. The empty input gives 0xdeadbeef.
std::uint32_t Lookup3(const void* data, std::uint64_t length) noexcept;

// The two-word variant: `primary` and `secondary` are the seeds on entry and the two hashes
// (c and b of the algorithm) on return.
void Lookup3Pair(const void* data, std::uint64_t length, std::uint32_t& primary, std::uint32_t& secondary) noexcept;

// Lookup3 of a NUL-terminated string's bytes, the terminator excluded.
std::uint32_t Lookup3(const char* text) noexcept;

}  // namespace Hash
