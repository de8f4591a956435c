/*
 * Hashes a byte range to one or two 32-bit words by folding it into a three-word state, twelve
 * bytes at a time. Both entry points seed the state and hand it to Run, which mixes the leading
 * blocks, adds the remaining bytes and applies the final mix. They differ in the seeds they add
 * and the words they return. The self-test compares a known value at several buffer offsets.
 */
#include "numerics/hash/Hash.h"

#include "runtime/selftest/UnitTests.h"

#include <bit>
#include <cstring>
#include <string>

namespace Hash {
namespace {

// Little-endian word from up to four bytes; the missing high bytes count as zero.
std::uint32_t Word(const unsigned char* p, std::size_t count) noexcept {
    // Callers pass the number of bytes they have left, so a count above four still reads just
    // four.
    if (count >= 4) {
        std::uint32_t w;
        std::memcpy(&w, p, 4);  // one load on every target; no alignment assumed
        if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
        return w;
    }
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < count; ++i) w |= std::uint32_t(p[i]) << (8 * i);
    return w;
}

// Steps read words that earlier steps have changed, so their order is part of the hash value.
void Mix(std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) noexcept {
    a -= c; a ^= std::rotl(c, 4);  c += b;
    b -= a; b ^= std::rotl(a, 6);  a += c;
    c -= b; c ^= std::rotl(b, 8);  b += a;
    a -= c; a ^= std::rotl(c, 16); c += b;
    b -= a; b ^= std::rotl(a, 19); a += c;
    c -= b; c ^= std::rotl(b, 4);  b += a;
}

// The rounds and the tail; an empty input leaves the initial state as it is.
void Run(const void* data, std::uint64_t length, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) noexcept {
    const auto* p = static_cast<const unsigned char*>(data);
    // Strictly greater, so a last full block is left for the final mix: 24 bytes take one round
    // and leave 12. 15 bytes leave 3, which enter a alone.
    while (length > 12) {
        a += Word(p, 4);
        b += Word(p + 4, 4);
        c += Word(p + 8, 4);
        Mix(a, b, c);
        length -= 12;
        p += 12;
    }
    if (length == 0) return;
    const auto n = static_cast<std::size_t>(length);
    a += Word(p, n);
    if (n > 4) b += Word(p + 4, n - 4);
    if (n > 8) c += Word(p + 8, n - 8);
    Lookup3Final(a, b, c);
}

}  // namespace

std::uint32_t Lookup3(const void* data, std::uint64_t length) noexcept {
    std::uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + static_cast<std::uint32_t>(length);
    Run(data, length, a, b, c);
    return c;
}

void Lookup3Pair(const void* data, std::uint64_t length, std::uint32_t& primary, std::uint32_t& secondary) noexcept {
    std::uint32_t a, b, c;
    a = b = c = 0xdeadbeefu + static_cast<std::uint32_t>(length) + primary;
    // With both seeds zero the state equals that of Lookup3, and primary returns the same hash.
    c += secondary;
    Run(data, length, a, b, c);
    primary = c;
    secondary = b;
}

std::uint32_t Lookup3(const char* text) noexcept { return Lookup3(text, std::strlen(text)); }

namespace {

void TestHash() {
    const std::string first = "SomeBytesOfData";
    const std::string second(first.begin(), first.end());
    std::uint32_t hash = Lookup3(first.data(), first.size());
    UNIT_TEST_CHECK(hash == 0x1c3d1b6d);
    hash = Lookup3(second.data(), second.size());
    UNIT_TEST_CHECK(hash == 0x1c3d1b6d);
    alignas(16) unsigned char buffer[1024] = {};
    // The buffer is 16-byte aligned, so these offsets cover each remainder modulo 4.
    for (int offset = 0; offset < 12; ++offset) {
        std::memcpy(buffer + offset, first.data(), first.size());
        hash = Lookup3(buffer + offset, first.size());
        UNIT_TEST_CHECK(hash == 0x1c3d1b6d);
    }
}

UnitTests::Register gTestHash("TestHash", TestHash);

}  // namespace
}  // namespace Hash
